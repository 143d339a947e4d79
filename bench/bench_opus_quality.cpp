// Opus at each encoder complexity against speech quality: a spoken sample (espeak-ng, or
// the WAV file in QUORVEX_BENCH_SPEECH) goes through the call's own send and receive
// coding (what makeEncoder and the decoder chain use: 48 kHz mono, 20 ms frames, 32 kbit/s,
// in-band FEC; opusdec with loss concealment) and is compared with the original:
// - segmental SNR: the mean over 20 ms frames of the signal-to-error ratio (each frame
//   held to -10..35 dB, silent frames left out), the waveform's fidelity;
// - log-spectral distance: the mean over frames of the RMS difference of the two
//   log-power spectra (dB, 0 to 8 kHz), which follows heard quality more closely; a
//   PESQ-like comparison, not PESQ itself.
// The encoder's CPU is the process time of encoding the whole sample less that of only
// reading it, as percent of one core in real time. The network adds nothing on a lossless
// path, so this is what a call hears.

#include <benchmark/benchmark.h>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ctime>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kFrame = kRate / 50; // 20 ms

QString g_speech;

// Mono 48 kHz samples of `description`'s appsink "out", until the end of the stream.
std::vector<float> run(const QByteArray& description, double* cpuSeconds = nullptr)
{
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.constData(), &error);
    if (!pipeline) {
        g_clear_error(&error);
        return {};
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    timespec before{}, after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    std::vector<float> samples;
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const auto* s = reinterpret_cast<const gint16*>(map.data);
            for (gsize i = 0; i < map.size / 2; ++i)
                samples.push_back(float(s[i]) / 32768.0f);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    if (cpuSeconds)
        *cpuSeconds = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return samples;
}

QByteArray source()
{
    return "filesrc location=\"" + QFileInfo(g_speech).absoluteFilePath().toUtf8()
           + "\" ! wavparse ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=48000,channels=1";
}

QByteArray coder(int complexity)
{
    return " ! opusenc frame-size=20 bitrate=32000 inband-fec=true complexity=" + QByteArray::number(complexity)
           + " ! opusdec plc=true ! audioconvert ! audio/x-raw,format=S16LE,rate=48000,channels=1";
}

QByteArray encoderOnly(int complexity)
{
    return source() + " ! opusenc frame-size=20 bitrate=32000 inband-fec=true complexity="
           + QByteArray::number(complexity) + " ! appsink name=out sync=false";
}

// The decoder's delay: the lag (up to 20 ms) at which the two signals agree best.
int lagOf(const std::vector<float>& ref, const std::vector<float>& out)
{
    int best = 0;
    double bestSum = -1e30;
    const size_t n = std::min(ref.size(), out.size());
    for (int lag = 0; lag < kFrame; ++lag) {
        double sum = 0;
        for (size_t i = 0; i + lag < n; i += 4)
            sum += double(ref[i]) * out[i + lag];
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Power spectrum of a Hann-windowed frame (1024 points, bins up to 8 kHz).
std::vector<double> spectrum(const float* x)
{
    constexpr size_t kPoints = 1024;
    std::vector<std::complex<double>> a(kPoints);
    for (int i = 0; i < kFrame; ++i)
        a[size_t(i)] = x[i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / (kFrame - 1)));
    fft(a);
    const size_t bins = kPoints * 8000 / kRate;
    std::vector<double> p(bins);
    for (size_t k = 1; k < bins; ++k)
        p[k] = std::norm(a[k]) + 1e-10;
    return p;
}

struct Quality {
    double segSnrDb = 0;
    double lsdDb = 0;
};

Quality compare(const std::vector<float>& ref, const std::vector<float>& out)
{
    const int lag = lagOf(ref, out);
    const size_t n = std::min(ref.size(), out.size() - std::min(out.size(), size_t(lag)));
    double snrSum = 0, lsdSum = 0;
    int frames = 0;
    for (size_t start = 0; start + kFrame <= n; start += kFrame) {
        double signal = 0, noise = 0;
        for (int i = 0; i < kFrame; ++i) {
            const double r = ref[start + i];
            const double e = r - out[start + i + lag];
            signal += r * r;
            noise += e * e;
        }
        if (signal / kFrame < 1e-6) // silence
            continue;
        snrSum += std::clamp(10 * std::log10(signal / (noise + 1e-12)), -10.0, 35.0);
        const std::vector<double> pr = spectrum(&ref[start]);
        const std::vector<double> po = spectrum(&out[start + lag]);
        double d = 0;
        for (size_t k = 1; k < pr.size(); ++k) {
            const double diff = 10 * std::log10(pr[k]) - 10 * std::log10(po[k]);
            d += diff * diff;
        }
        lsdSum += std::sqrt(d / double(pr.size() - 1));
        ++frames;
    }
    if (frames == 0)
        return {};
    return {snrSum / frames, lsdSum / frames};
}

void BM_OpusComplexity(benchmark::State& state)
{
    if (g_speech.isEmpty()) {
        state.SkipWithError("no speech sample: install espeak-ng or set QUORVEX_BENCH_SPEECH to a WAV file");
        return;
    }
    const int complexity = int(state.range(0));
    const std::vector<float> reference = run(source() + " ! appsink name=out sync=false");
    if (reference.empty()) {
        state.SkipWithError("the speech sample could not be read");
        return;
    }
    const double seconds = double(reference.size()) / kRate;
    Quality q;
    double cpu = 0;
    for (auto _ : state) {
        q = compare(reference, run(source() + coder(complexity) + " ! appsink name=out sync=false"));
        // The encoder's part: the same reading without it taken off.
        double withEncoder = 0, without = 0;
        run(encoderOnly(complexity), &withEncoder);
        run(source() + " ! appsink name=out sync=false", &without);
        const double encodeCpu = std::max(0.0, withEncoder - without);
        cpu = encodeCpu;
        state.SetIterationTime(encodeCpu);
    }
    state.counters["seg_snr_dB"] = q.segSnrDb;
    state.counters["lsd_dB"] = q.lsdDb;
    state.counters["encoder_cpu_pct"] = 100.0 * cpu / seconds;
    state.counters["speech_s"] = seconds;
}
BENCHMARK(BM_OpusComplexity)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(3)->Arg(5)->Arg(8)->Arg(10);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    gst_init(&argc, &argv);
    QTemporaryDir work;
    g_speech = qEnvironmentVariable("QUORVEX_BENCH_SPEECH");
    if (g_speech.isEmpty()) {
        const QString made = work.filePath(QStringLiteral("speech.wav"));
        const int code = QProcess::execute(
            QStringLiteral("espeak-ng"),
            {QStringLiteral("-s"), QStringLiteral("150"), QStringLiteral("-w"), made,
             QStringLiteral("Hello, this is the support line. Your call is important to us. Please hold while "
                            "we connect you to the next available agent. The quick brown fox jumps over the "
                            "lazy dog, and six thick thistle sticks were sent by the postman on Thursday.")});
        if (code == 0)
            g_speech = made;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
