/*
 * Lists the image formats on a background thread, at most once per process, and joins it no later
 * than destruction.
 */
#include "PluginsAhead.h"

#include <QImageReader>

#include <atomic>

TPluginsAhead::TPluginsAhead(QObject *owner) : QObject(owner)
{
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    m_thread = std::thread([] {
        // Listing the formats loads each image format plugin.
        QImageReader::supportedImageFormats();
    });
}

TPluginsAhead::~TPluginsAhead()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    wait();
}

bool TPluginsAhead::wait()
{
    if (!m_thread.joinable())
        return false;
    m_thread.join();
    return true;
}
