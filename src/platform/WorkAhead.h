#pragma once
// Work done on other threads before the main window's first paint, so that the paint finds it done: the global
// thread pool's threads made, and pictures decoded. Nothing waits for it; a result not ready when it is needed is
// made on the spot as before.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <utility>

namespace WorkAhead {

// Loads the font configuration (its files and the font caches) on a thread of its own, while the main thread
// makes the application object: the window's first text would load it otherwise. Once, early in main.
void loadFontConfig();

// Makes every thread of the global thread pool at once (the raster engine's parallel fills start them at the
// first paint otherwise), from a task of the pool, so that the caller makes one thread at most; a few of them
// then read the icons queued so far. Once per process; icons queued later are read as they come.
void start();

// Ends the reading for good: the icons still queued are dropped, and the reads under way are waited for, so that
// no worker draws while the program ends (the toolkit's objects that drawing uses go then). Once the program
// begins to end, on the GUI thread; before the application object goes.
void stop();

// The pictures of an SVG file, read on a worker: parsed and drawn at each of the pixel sizes asked. Readable on
// any thread once ready() is true.
class IconFile {
public:
    bool ready() const { return m_ready.load(std::memory_order_acquire); }
    // False when the file is missing or not a valid SVG document.
    bool valid() const { return m_valid; }
    // The document's own size.
    QSize defaultSize() const { return m_defaultSize; }
    // The drawing for the size asked (the document's size scaled into it, as the SVG icon engine makes it), or
    // a null image.
    QImage drawn(const QSize &pixels) const;

    // Reads path now on the calling thread (what the worker does).
    void read(const QString &path, const QList<QSize> &svgSizes);

private:
    std::atomic<bool> m_ready{false};
    bool m_valid = false;
    QSize m_defaultSize;
    QList<std::pair<QSize, QImage>> m_drawn;
};

// From now on, the file of each icon TImageList::fileIcon makes is read on a worker at once; an SVG is drawn
// there at each of these sizes (and at their pixels on a screen of a higher density). Empty (the default): read
// at first use only. For the GUI thread.
void setIconSizes(const QList<QSize> &sizes);
QList<QSize> iconSizes();

// Queues the reading of an SVG file for a worker of the global pool (see start()); the result fills in as it is
// done.
std::shared_ptr<const IconFile> readIcon(const QString &path, const QList<QSize> &svgSizes);

} // namespace WorkAhead
