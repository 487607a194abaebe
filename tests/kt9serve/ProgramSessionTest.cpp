// One program after another on the box's pseudo-terminal, with lines on
// their way when a program closes the line and the next one opened at the
// very moment the box reports the first gone: it must meet nothing.
#include "serve/ProgramSession.h"
#include "ServeHarness.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kt9::test {
namespace {

constexpr int Rounds = 300;

TEST(ProgramSession, NextProgramOpenedOnTheReportMeetsNothingOfTheLastOne)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("kt9").toStdString();
    std::string error;
    const std::unique_ptr<Link> link = Link::OpenPty(path, &error);
    ASSERT_TRUE(link) << error;
    Box box(BoxConfig{}, nullptr, nullptr);

    std::optional<ProgramPort> program;
    std::vector<std::size_t> strayBytes;
    int gone = 0;
    ProgramSession session(*link, box, [&](const std::string& report) {
        if (report.find("program gone") == std::string::npos)
            return;
        ++gone;
        program.emplace(path);
        strayBytes.push_back(program->IsOpen() ? program->ReadFor(0.005).size() : std::size_t(-1));
    });

    program.emplace(path);
    for (int round = 0; round < Rounds; ++round) {
        ASSERT_TRUE(program->IsOpen()) << round;
        ASSERT_TRUE(session.Serve(0.0, &error)) << error;
        ASSERT_TRUE(session.ProgramPresent()) << round;
        // Lines of a reception go out as the program closes the line.
        program->Close();
        link->Write(std::string(2000, '\x26') + '\x03');
        const int before = gone;
        ASSERT_TRUE(session.Serve(0.0, &error)) << error;
        ASSERT_EQ(gone, before + 1) << round;
    }
    ASSERT_EQ(strayBytes.size(), std::size_t(Rounds));
    EXPECT_EQ(strayBytes, std::vector<std::size_t>(Rounds, 0));
}

}  // namespace
}  // namespace kt9::test
