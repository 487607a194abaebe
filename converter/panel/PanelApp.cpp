#include "panel/PanelApp.h"

#include "panel/PanelWindow.h"

#include <QApplication>

#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kt9 {

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A display on this machine (":0", ":0.0", "unix:0") answers on its socket;
// one on another machine is left to the window system to reach.
bool LocalDisplayAnswers(const std::string& display)
{
    const std::size_t colon = display.find(':');
    const std::string host = display.substr(0, colon);
    if (colon == std::string::npos || !(host.empty() || host == "unix"))
        return true;
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + number;
    if (path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

}  // namespace

std::optional<std::string> PanelDisplayProblem()
{
    const std::string platform = Env("QT_QPA_PLATFORM");
    if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0)
        return std::nullopt;
    if (!Env("WAYLAND_DISPLAY").empty())
        return std::nullopt;
    const std::string display = Env("DISPLAY");
    if (display.empty())
        return "--panel needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (!LocalDisplayAnswers(display))
        return "--panel: the display " + display + " does not answer";
    return std::nullopt;
}

int RunWithPanel(PanelFeed& feed, const std::string& saveDir, const std::function<int()>& serve)
{
    int argc = 1;
    char name[] = "kt9modem";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // Closing the panel leaves the converter serving.
    QApplication::setQuitOnLastWindowClosed(false);
    PanelWindow window(feed, saveDir);
    window.show();
    int code = 0;
    std::thread serving([&] {
        code = serve();
        feed.Finish();
    });
    QApplication::exec();
    serving.join();
    return code;
}

}  // namespace kt9
