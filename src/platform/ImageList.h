#pragma once
// An image list: numbered small pictures that trees, lists, menus and tool bars show by their number.
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

class TImageList : public QObject {
    Q_OBJECT

public:
    // The size at which the list's pictures are drawn.
    static constexpr int ImageSize = 16;

    explicit TImageList(QObject *owner = nullptr);

    int count() const { return m_images.size(); }
    // Image n; a null icon when n is outside the list.
    QIcon icon(int n) const;
    // Image n at 16 x 16; a null pixmap when n is outside the list.
    QPixmap pixmap(int n) const;
    // Puts a picture in place of image n; a number outside the list changes nothing.
    void replace(int n, const QIcon &icon);
    // Appends a picture and answers its number.
    int add(const QIcon &icon);
    void clear();

    // Appends folder/0<suffix>, folder/1<suffix>, ... up to the first number without a readable file; answers how
    // many were added.
    int addNumberedFiles(const QString &folder, const QString &suffix);

    // The pictures of an image file, every size that it holds (an .ico file may hold several); a null icon when
    // the file is missing or nothing in it can be read.
    static QIcon readIconFile(const QString &path);
    // The pictures of an image file that must exist, read at their first use (drawn, asked for a pixmap or
    // a size) rather than now. An SVG file stays scalable.
    // name: what the icon's name() answers.
    static QIcon fileIcon(const QString &path, const QString &name = QString());

private:
    QList<QIcon> m_images;
    mutable QList<QPixmap> m_pixmaps; // pixmap(n) once made; a tree of thousands of rows asks for the same few

};
