#include "ImageList.h"

#include "ForwardIconEngine.h"

#include "WorkAhead.h"

#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>

namespace {
// An icon whose file is read when the icon is first needed. While WorkAhead has sizes set, an SVG file is also
// queued to be drawn at those sizes on a worker: a drawing the worker has ready is used at its first need;
// anything else (not ready yet, another size) reads the file then, as without.
class FileIconEngine : public TForwardIconEngine {
public:
    FileIconEngine(const QString &path, const QString &name) : m_path(path), m_name(name)
    {
        if (const QList<QSize> sizes = WorkAhead::iconSizes(); !sizes.isEmpty() && isSvg())
            m_ahead = WorkAhead::readIcon(path, sizes);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (QPixmap made = drawnAhead(size, mode, state, 1.0); !made.isNull())
            return made;
        return loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (QPixmap made = drawnAhead(size * scale, mode, state, scale); !made.isNull())
            return made;
        return loaded().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // An SVG drawn ahead knows its size without being read again.
        if (!m_read && aheadSvg()) {
            QSize s = m_ahead->defaultSize();
            if (!s.isNull())
                s.scale(size, Qt::KeepAspectRatio);
            return s.isEmpty() ? QSize() : s;
        }
        return loaded().actualSize(size, mode, state);
    }
    bool isNull() override
    {
        if (m_read)
            return m_icon.isNull();
        return m_ahead && m_ahead->ready() && !m_ahead->valid();
    }
    QString iconName() override { return m_name; }
    QString key() const override { return QStringLiteral("TImageList.file"); }
    QIconEngine *clone() const override
    {
        auto *e = new FileIconEngine(m_path, m_name, m_ahead);
        e->m_icon = m_icon;
        e->m_read = m_read;
        e->m_drawn = m_drawn;
        return e;
    }

private:
    FileIconEngine(const QString &path, const QString &name, std::shared_ptr<const WorkAhead::IconFile> ahead)
        : m_path(path), m_name(name), m_ahead(std::move(ahead))
    {
    }

    bool isSvg() const { return m_path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive); }
    bool aheadSvg() const { return m_ahead && m_ahead->ready() && m_ahead->valid(); }

    // The SVG's drawing of the given pixel size done ahead, in the mode the SVG icon engine gives it (Qt's style
    // makes every mode but Normal from the normal picture); a null pixmap when there is none.
    QPixmap drawnAhead(const QSize &pixels, QIcon::Mode mode, QIcon::State state, qreal scale)
    {
        if (m_read || !aheadSvg())
            return QPixmap();
        auto it = m_drawn.find(pixels);
        if (it == m_drawn.end()) {
            const QImage image = m_ahead->drawn(pixels);
            if (image.isNull())
                return QPixmap();
            it = m_drawn.insert(pixels, {QIcon(QPixmap::fromImage(image)), image.size()});
        }
        QPixmap pm = it->icon.pixmap(it->size, 1.0, mode, state);
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    QIcon &icon() override { return loaded(); }
    QIcon &loaded()
    {
        if (!m_read) {
            // An SVG stays scalable; other files give the pictures they hold.
            m_icon = isSvg() ? QIcon(m_path) : TImageList::readIconFile(m_path);
            m_read = true;
            m_drawn.clear();
        }
        return m_icon;
    }

    QString m_path;
    QString m_name;
    QIcon m_icon;
    bool m_read = false;
    std::shared_ptr<const WorkAhead::IconFile> m_ahead;
    struct Drawn {
        QIcon icon; // makes the modes from the normal picture
        QSize size;
    };
    QHash<QSize, Drawn> m_drawn; // pictures drawn ahead, by the pixel size asked
};
} // namespace

TImageList::TImageList(QObject *owner) : QObject(owner) {}

QIcon TImageList::icon(int n) const
{
    return n >= 0 && n < m_images.size() ? m_images[n] : QIcon();
}

QPixmap TImageList::pixmap(int n) const
{
    if (n < 0 || n >= m_images.size())
        return QPixmap();
    QPixmap &made = m_pixmaps[n];
    if (made.isNull())
        made = m_images[n].pixmap(ImageSize, ImageSize);
    return made;
}

void TImageList::replace(int n, const QIcon &icon)
{
    if (n >= 0 && n < m_images.size()) {
        m_images[n] = icon;
        m_pixmaps[n] = QPixmap();
    }
}

int TImageList::add(const QIcon &icon)
{
    m_images.append(icon);
    m_pixmaps.append(QPixmap());
    return m_images.size() - 1;
}

void TImageList::clear()
{
    m_images.clear();
    m_pixmaps.clear();
}

int TImageList::addNumberedFiles(const QString &folder, const QString &suffix)
{
    int added = 0;
    for (;;) {
        const QIcon picture = readIconFile(folder + QLatin1Char('/') + QString::number(added) + suffix);
        if (picture.isNull())
            return added;
        add(picture);
        ++added;
    }
}

QIcon TImageList::fileIcon(const QString &path, const QString &name)
{
    return QIcon(new FileIconEngine(path, name));
}

QIcon TImageList::readIconFile(const QString &path)
{
    QIcon result;
    if (!QFileInfo(path).isFile())
        return result;
    QImageReader reader(path);
    const int images = qMax(1, reader.imageCount());
    for (int i = 0; i < images; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            result.addPixmap(QPixmap::fromImage(image));
    }
    return result;
}
