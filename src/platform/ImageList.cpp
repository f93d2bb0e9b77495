#include "ImageList.h"

#include <QFileInfo>
#include <QImageReader>

TImageList::TImageList(QObject *owner) : QObject(owner) {}

QIcon TImageList::icon(int n) const
{
    return n >= 0 && n < m_images.size() ? m_images[n] : QIcon();
}

QPixmap TImageList::pixmap(int n) const
{
    return icon(n).pixmap(ImageSize, ImageSize);
}

void TImageList::replace(int n, const QIcon &icon)
{
    if (n >= 0 && n < m_images.size())
        m_images[n] = icon;
}

int TImageList::add(const QIcon &icon)
{
    m_images.append(icon);
    return m_images.size() - 1;
}

void TImageList::clear()
{
    m_images.clear();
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
