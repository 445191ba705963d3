// Draws every PNG of the launcher into a folder, named <id>.png, and the icon in every size into
// an icon theme folder:
//   QT_QPA_PLATFORM=offscreen tolm_artwork_generator src/artwork/png src/artwork/icons/hicolor
#include "ArtworkPainter.h"
#include "artwork/ArtworkCatalog.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>

// QGuiApplication takes argc by reference and removes the Qt options it recognizes from argv, so
// the count checked below covers only the program's own two folders.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER ICON_THEME_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const ArtworkPainter painter;
    int failures = 0;
    for (const artwork::ArtworkEntry& entry : artwork::ArtworkCatalog()) {
        const QImage image = painter.Draw(entry.id, entry.width, entry.height);
        const QString path = folder.filePath(QStringLiteral("%1.png").arg(entry.id));
        // The size check also catches the null image that Draw returns for an unknown id. A
        // catalog entry the painter cannot draw therefore counts as a failure instead of producing
        // no file at all.
        if (image.size() != QSize(entry.width, entry.height) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "failed: %d (%s)\n", entry.id, entry.role);
            ++failures;
            continue;
        }
        std::printf("%d.png  %dx%d  %s\n", entry.id, entry.width, entry.height, entry.role);
    }
    // Each size goes into its own theme folder, created on demand. For size 48 the icon is written
    // as <ICON_THEME_FOLDER>/48x48/apps/<kIconFileName>.
    for (int size : artwork::IconSizes()) {
        const QString sizeFolder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        const QString path = sizeFolder + QLatin1Char('/') + QString::fromLatin1(artwork::kIconFileName);
        if (!QDir().mkpath(sizeFolder) || !painter.Icon(size).save(path, "PNG")) {
            std::fprintf(stderr, "failed: icon %d\n", size);
            ++failures;
            continue;
        }
        std::printf("icon  %dx%d\n", size, size);
    }
    // A failure does not stop either loop, so every file is still attempted. The exit status is 1
    // if any single file or icon failed.
    return failures == 0 ? 0 : 1;
}
