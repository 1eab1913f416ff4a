// Console: reads the server's standard input line by line on a thread of its own and hands each
// line on. End of input only ends the reading; the server goes on.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace Server {

class Console {
  public:
    // onLine runs on the console thread, once per line (without the line break).
    explicit Console(std::function<void(std::string)> onLine);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void Stop();

  private:
    void Run();

    std::function<void(std::string)> onLine;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread thread;
};

}  // namespace Server
