// DatabaseError: a failed SQLite call, with SQLite's extended result code.
#pragma once

#include <stdexcept>
#include <string>

namespace Server {

class DatabaseError : public std::runtime_error {
  public:
    DatabaseError(const std::string& message, int code) : std::runtime_error(message), code(code) {}
    int Code() const { return code; }

  private:
    int code;
};

}  // namespace Server
