// Who is on the line: programs open and close the link one after another.
// When one goes, the box goes idle and everything on its way to that program
// is dropped before the going is reported, so that a program opened on the
// report never meets what was meant for the one before it.
#pragma once

#include "serve/Box.h"
#include "serve/Link.h"

#include <functional>
#include <string>

namespace kt9 {

class ProgramSession {
public:
    using Log = std::function<void(const std::string&)>;

    ProgramSession(Link& link, Box& box, Log verbose);

    // Reads what the program sent and hands it to the box. False once the
    // device has failed (`error` says why).
    bool Serve(double now, std::string* error);
    bool ProgramPresent() const { return present_; }

private:
    Link& link_;
    Box& box_;
    Log verbose_;
    bool present_ = false;
};

}  // namespace kt9
