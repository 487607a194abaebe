// The serial side of the box: a pseudo-terminal whose slave a symlink names
// (the box keeps the master; programs open and close the slave one after
// another) or a real serial device. Writes never block: what the line cannot
// take now waits in memory.
#pragma once

#include <QLockFile>

#include <cstddef>
#include <memory>
#include <string>

namespace kt9 {

class Link {
public:
    enum class ReadResult { Data, Nothing, NoProgram, Failed };

    // Makes a raw pseudo-terminal and a symlink at `linkPath` to its slave.
    static std::unique_ptr<Link> OpenPty(const std::string& linkPath, std::string* error);
    // Opens a serial device exclusively at 57600 8N1, raw.
    static std::unique_ptr<Link> OpenDevice(const std::string& device, std::string* error);

    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    int Fd() const { return fd_; }
    bool IsPty() const { return isPty_; }
    const std::string& SlaveName() const { return slaveName_; }

    // Appends what is waiting to `into`. NoProgram: no program has the slave
    // open (a pseudo-terminal only); Failed: the device is gone (`error`).
    ReadResult Read(std::string& into, std::string* error);

    // Queues bytes and writes what the line takes now.
    void Write(const std::string& bytes);
    void Flush();
    bool HasPendingOutput() const { return !pending_.empty(); }
    // The program has gone: what it did not read is dropped, also what
    // waits in the pseudo-terminal, or the next program would get it.
    void ProgramGone();
    std::size_t DroppedBytes() const { return dropped_; }

private:
    Link() = default;

    int fd_ = -1;
    bool isPty_ = false;
    std::string slaveName_;
    std::string symlinkPath_;
    std::string pending_;
    std::size_t dropped_ = 0;
    std::unique_ptr<QLockFile> deviceLock_;  // a serial device's lock file, while open
};

}  // namespace kt9
