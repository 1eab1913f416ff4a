// DataFolder: the app's private data folder, where the save file and other per-installation files live.
#pragma once

#include <string>

namespace Platform {

class DataFolder {
  public:
    // The folder: the "dataDir" setting, else $XDG_DATA_HOME/vorlo, else ~/.local/share/vorlo.
    // Created (owner-only) when it does not exist yet; a failure to create it is logged and the path
    // is still returned, so the write that follows reports its own error.
    static std::string Path();
    // Path() + "/" + name.
    static std::string File(const std::string& name);
    // Where the folder is, without touching the disk.
    static std::string Resolve();
};

}  // namespace Platform
