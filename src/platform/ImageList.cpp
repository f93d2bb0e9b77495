#include "ImageList.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>

namespace {
// An icon whose file is read when the icon is first needed.
class FileIconEngine : public QIconEngine {
public:
    FileIconEngine(const QString &path, const QString &name) : m_path(path), m_name(name) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return loaded().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().addFile(fileName, size, mode, state);
    }
    bool isNull() override { return m_read ? m_icon.isNull() : false; }
    QString iconName() override { return m_name; }
    QString key() const override { return QStringLiteral("TImageList.file"); }
    QIconEngine *clone() const override
    {
        auto *e = new FileIconEngine(m_path, m_name);
        e->m_icon = m_icon;
        e->m_read = m_read;
        return e;
    }

private:
    QIcon &loaded()
    {
        if (!m_read) {
            // An SVG stays scalable; other files give the pictures they hold.
            m_icon = m_path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ? QIcon(m_path)
                                                                                 : TImageList::readIconFile(m_path);
            m_read = true;
        }
        return m_icon;
    }

    QString m_path;
    QString m_name;
    QIcon m_icon;
    bool m_read = false;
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
