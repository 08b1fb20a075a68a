#pragma once

// Our stand-in for the phone's folder services. On Linux the application bundle is the folder
// that holds the player's "Data" folder (the executable's folder unless set), and the caches
// folder follows the XDG base-directory rules.

#include <string>

// The application bundle's path.
std::string PalvoGetBundlePath();
// Sets the bundle path the player runs from; an empty path returns to the executable's folder.
void PalvoSetBundlePath(const std::string& path);

// The user's caches folder: "$XDG_CACHE_HOME/palvo3d", else "$HOME/.cache/palvo3d"; created when
// missing. Empty when neither variable is usable.
std::string PalvoGetCachesPath();

// The user's library folder: "$XDG_DATA_HOME/palvo3d", else "$HOME/.local/share/palvo3d", unless set;
// created when missing. Empty when neither variable is usable.
std::string PalvoGetLibraryPath();
// Sets the library folder (tests, or a player given one); an empty path returns to the default.
void PalvoSetLibraryPath(const std::string& path);

// The user's configuration folder, where the player's preferences live:
// "$XDG_CONFIG_HOME/palvo3d", else "$HOME/.config/palvo3d"; created when missing. Empty when
// neither variable is usable.
std::string PalvoGetConfigPath();

// With the flag set, marks the path as excluded from backups (an extended attribute holding the
// one byte 1); without it, removes the mark. True when the system call succeeded.
bool PalvoSetSkipBackupAttribute(const std::string& path, bool skip);
// Whether the path carries the backup-exclusion mark.
bool PalvoGetSkipBackupAttribute(const std::string& path);
