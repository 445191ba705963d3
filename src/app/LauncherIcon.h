#pragma once

#include <string>

// Puts the launcher's icon into the user's own hicolor theme below `applicationDataFolder` (where
// the desktop link's Icon= name is looked up), replacing only files whose bytes differ, so a
// launcher started without any installation still shows its icon on the desktop. Nothing where
// the toolkit carries no icon pictures (the Windows executable carries its own icon).
void InstallUserIcons(const std::string& applicationDataFolder);
