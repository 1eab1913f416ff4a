// SaveFile: the bytes of a save file: atomic writes of indented JSON, and reads that move a broken
// file aside instead of failing.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace Quarvel::SaveData {

class SaveFile {
  public:
    enum class State {
        Missing,  // no file at the path
        Read,     // object holds the file's JSON object
        Broken,   // there is a file, but it could not be read or is not a JSON object
    };

    struct Contents {
        State state = State::Missing;
        nlohmann::ordered_json object;
        // For a broken file: whether it now lies beside the path as "<path>.corrupt-<UTC time>".
        bool movedAside = false;
    };

    // Reads the file at path. A broken file is logged at error level and moved aside.
    static Contents Read(const std::string& path);
    // Replaces the file with the object as indented UTF-8 JSON; false (logged) when it could not.
    static bool Write(const std::string& path, const nlohmann::ordered_json& object);
};

}  // namespace Quarvel::SaveData
