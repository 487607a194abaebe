// Arbitrary bytes from the program into the converter's box. The input is a
// script: each step's first byte says what happens next (program bytes, air
// time passing while it receives or transmits, the program going away), so
// the box is driven through reception, transmission and mode changes in
// every order. The parser alone must classify each byte consistently.
#include "FuzzApplication.h"

#include "serve/Box.h"
#include "serve/CommandParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double Rate = 8000.0;

void CheckParser(const std::uint8_t* data, std::size_t size)
{
    kt9::CommandParser parser;
    std::uint8_t previous = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const kt9::LinkItem item = parser.Feed(data[i]);
        switch (item.kind) {
        case kt9::LinkItem::Kind::Data:
            FUZZ_REQUIRE(item.value == data[i] && data[i] != 0xFF);
            break;
        case kt9::LinkItem::Kind::Command:
            FUZZ_REQUIRE(previous == 0xFF && item.value == data[i]);
            break;
        case kt9::LinkItem::Kind::Record:
            FUZZ_REQUIRE(previous == 0xFF && data[i] == 0x08);
            break;
        case kt9::LinkItem::Kind::Nothing:
            break;
        }
        previous = data[i];
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckParser(data, size);

    kt9::BoxConfig config;
    config.rxRate = Rate;
    config.demo = true;
    config.txRate = Rate;
    kt9::Box box(
        config, [](const std::string&) {}, [](const std::string&) {});

    double now = 0;
    int transmission = box.TransmissionNumber();
    std::uint64_t played = 0;
    std::vector<float> audio;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t step = data[at++];
        const std::size_t amount = step >> 2;
        // Air time of this step and its samples.
        const double seconds = 0.05 * double(amount);
        const auto samples = static_cast<std::size_t>(seconds * Rate);
        switch (step & 0x03) {
        case 0: {
            const std::size_t n = std::min(amount + 1, size - at);
            box.FromProgram(std::string_view(reinterpret_cast<const char*>(data + at), n), now);
            at += n;
            break;
        }
        case 1:
            now += seconds;
            if (box.Receives())
                box.ProduceReceive(samples, now);
            break;
        case 2:
            now += seconds;
            if (box.TransmissionNumber() != transmission) {
                transmission = box.TransmissionNumber();
                played = 0;
            }
            if (box.Transmitting()) {
                audio.clear();
                played += box.PullTransmit(samples, audio);
                FUZZ_REQUIRE(audio.size() <= samples);
                box.TransmitPlayed(played);
            }
            break;
        default:
            if (amount == 0)
                box.ProgramGone();
            now += 20 * seconds;
            break;
        }
        const std::string output = box.TakeOutput();
        FUZZ_REQUIRE(output.size() < (1u << 20));
        if (const auto progress = box.ContentProgress())
            FUZZ_REQUIRE(*progress >= 0.0 && *progress <= 1.0);
    }
    return 0;
}
