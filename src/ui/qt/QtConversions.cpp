/*
 * Converts the window layer's fonts, text flags and images to Qt's forms and back. Each font's
 * family list ends with the fallback family. WrapImage views an image's own pixels as
 * premultiplied ARGB without copying, while FromQImage copies Qt's pixels into a new image.
 */
#include "ui/qt/QtConversions.h"

#include <QString>
#include <QStringList>

#include <cstring>

QFont ToQFont(const ui::Font& font) {
    QStringList families;
    const QString fallback = QString::fromUtf8(kFallbackFontFamily);
    // A face equal to the fallback is left out so the list never names it twice; an empty face
    // gives the fallback alone.
    if (!font.face.empty() && QString::fromStdString(font.face) != fallback)
        families << QString::fromStdString(font.face);
    families << fallback;

    QFont qfont;
    qfont.setFamilies(families);
    qfont.setPixelSize(font.pixelSize);
    qfont.setBold((font.style & kFontBold) != 0);
    qfont.setItalic((font.style & kFontItalic) != 0);
    qfont.setUnderline((font.style & kFontUnderline) != 0);
    qfont.setStrikeOut((font.style & kFontStrikeOut) != 0);
    return qfont;
}

int ToQtTextFlags(int flags) {
    int qt = 0;
    // Right wins over horizontal centre, which wins over the left default. Likewise bottom wins
    // over vertical centre, which wins over top.
    qt |= (flags & ui::AlignRight) ? Qt::AlignRight : (flags & ui::AlignHCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    qt |= (flags & ui::AlignBottom) ? Qt::AlignBottom : (flags & ui::AlignVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    if (flags & ui::WordWrap)
        qt |= Qt::TextWordWrap;
    return qt;
}

QImage WrapImage(const ui::Image& image) {
    // Rows are width * 4 bytes apart, four bytes per pixel with no padding between rows.
    return QImage(reinterpret_cast<const uchar*>(image.Bits()), image.Width(), image.Height(), image.Width() * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

QImage WrapImage(ui::Image& image) {
    return QImage(reinterpret_cast<uchar*>(image.Bits()), image.Width(), image.Height(), image.Width() * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

ui::Image FromQImage(const QImage& source) {
    if (source.isNull())
        return {};
    // Any source format is converted first, so the copied bytes are always premultiplied ARGB.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ui::Image copy(image.width(), image.height());
    // Each row is read through constScanLine, which follows Qt's own row layout rather than
    // assuming the converted rows are packed.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(copy.Bits() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()),
                    image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
    return copy;
}
