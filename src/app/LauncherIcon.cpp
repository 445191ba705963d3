/*
 * For each catalog icon size, builds <folder>/icons/hicolor/NxN/apps/<icon name> and writes the
 * toolkit's PNG there only when the file is missing, unreadable or different. Sizes for which the
 * toolkit gives no bytes are skipped.
 */
#include "LauncherIcon.h"

#include "artwork/ArtworkCatalog.h"
#include "base/FileUtilities.h"
#include "ui/Toolkit.h"

void InstallUserIcons(const std::string& applicationDataFolder) {
    if (applicationDataFolder.empty())
        return;
    for (int size : artwork::IconSizes()) {
        const std::string bytes = toolkit::IconPngBytes(size);
        if (bytes.empty())
            continue;
        const std::string side = std::to_string(size);
        const std::string path =
            applicationDataFolder + "/icons/hicolor/" + side + "x" + side + "/apps/" + artwork::kIconFileName;
        std::string installed;
        // A missing file fails the read, so it is written too; ReplaceFileContent makes the
        // NxN/apps folders first.
        if (!ReadRawFile(path, installed) || installed != bytes)
            ReplaceFileContent(path, bytes);
    }
}
