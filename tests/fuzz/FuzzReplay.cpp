// Replays every input of a fuzz target's corpus and reproducers through the target, so that
// an ordinary build (g++, no libFuzzer) keeps every input that once mattered working. A broken
// property aborts the test with the input's name printed first.
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main()
{
    const QStringList folders = QString::fromUtf8(KIVORA_FUZZ_INPUTS).split(QLatin1Char('|'));
    int inputs = 0;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &name : names) {
            if (name == QLatin1String("README.md"))
                continue;
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            const QByteArray data = file.readAll();
            std::fprintf(stderr, "%s\n", qPrintable(file.fileName()));
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(data.constData()),
                                   static_cast<std::size_t>(data.size()));
            ++inputs;
        }
    }
    // A corpus that went missing must not pass as a replay of nothing.
    if (inputs == 0) {
        std::fprintf(stderr, "no inputs in %s\n", KIVORA_FUZZ_INPUTS);
        return 1;
    }
    std::printf("%d inputs replayed\n", inputs);
    return 0;
}
