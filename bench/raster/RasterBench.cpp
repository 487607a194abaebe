// How much drawing fits into one 50 ms transfer tick: the repaint of a
// picture window, the editor's rubber band and wide strokes, a fill.
// "per_tick" is the count of operations one tick could hold.
#include "raster/FitPicture.h"
#include "raster/Raster.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr double kTickSeconds = 0.05;

using Clock = std::chrono::steady_clock;

void CountPerTick(benchmark::State& state, Clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["per_tick"] = double(state.iterations()) * kTickSeconds / seconds;
}

QImage Picture()
{
    QImage picture(341, 256, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y, (x ^ y) % 256));
    return picture;
}

// A window repaint: the picture stretched onto the client area of the
// window size 341 × 256, 512 × 384 or 682 × 512.
void BM_Repaint(benchmark::State& state)
{
    const QImage picture = Picture();
    QImage surface(int(state.range(0)), int(state.range(1)), QImage::Format_RGB32);
    const auto start = Clock::now();
    for (auto _ : state) {
        raster::StretchCopy(picture, surface);
        benchmark::ClobberMemory();
    }
    CountPerTick(state, start);
}
BENCHMARK(BM_Repaint)->Args({341, 256})->Args({512, 384})->Args({682, 512});

// The editor's band on a mouse move: the old ellipse erased, the new drawn.
void BM_RubberBandEllipse(benchmark::State& state)
{
    QImage surface = Picture();
    raster::Canvas canvas(surface);
    canvas.pen.mode = raster::PenMode::NotXor;
    const auto start = Clock::now();
    for (auto _ : state) {
        canvas.Ellipse(0, 0, 340, 255);
        canvas.Ellipse(0, 0, 341, 256);
        benchmark::ClobberMemory();
    }
    CountPerTick(state, start);
}
BENCHMARK(BM_RubberBandEllipse);

// A freehand segment with the widest pen.
void BM_WideStroke(benchmark::State& state)
{
    QImage surface = Picture();
    raster::Canvas canvas(surface);
    canvas.pen.width = int(state.range(0));
    const auto start = Clock::now();
    for (auto _ : state) {
        canvas.MoveTo(40, 40);
        canvas.LineTo(300, 200);
        benchmark::ClobberMemory();
    }
    CountPerTick(state, start);
}
BENCHMARK(BM_WideStroke)->Arg(2)->Arg(10)->Arg(25);

// Filling the whole picture, alternately with two colours.
void BM_FloodFillPicture(benchmark::State& state)
{
    QImage surface(341, 256, QImage::Format_RGB32);
    surface.fill(Qt::white);
    raster::Canvas canvas(surface);
    bool red = false;
    const auto start = Clock::now();
    for (auto _ : state) {
        red = !red;
        canvas.brush = {false, red ? QColor(Qt::red) : QColor(Qt::white)};
        canvas.FloodFill(170, 128);
    }
    CountPerTick(state, start);
}
BENCHMARK(BM_FloodFillPicture);

// A loaded 640 × 480 picture fitted into the picture.
void BM_FitPicture(benchmark::State& state)
{
    const QImage source = Picture().scaled(640, 480);
    QImage picture(341, 256, QImage::Format_RGB32);
    const auto start = Clock::now();
    for (auto _ : state) {
        raster::FitPicture(source, picture, true);
        benchmark::ClobberMemory();
    }
    CountPerTick(state, start);
}
BENCHMARK(BM_FitPicture);

}  // namespace
