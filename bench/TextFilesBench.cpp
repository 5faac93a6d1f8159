// Reading delimited text files: every data file of the program (network file
// sets, labels, cities, colour files, routes, language file) goes through
// ReadDelimitedLine, and a route or city file can hold a hundred thousand lines.
#include "core/DelimitedText.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

static QByteArray makeLines(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "Unit " + QByteArray::number(i) + ",\"45.5,1\",-73.25," + QByteArray::number(i * 3) +
                 ",\"a \"\"quoted\"\" name\"\r\n";
    return bytes;
}

static void BM_ReadDelimitedLine(benchmark::State& state) {
    QByteArray bytes = makeLines(static_cast<int>(state.range(0)));
    QStringList fields(8);
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        while (!buffer.atEnd()) ReadDelimitedLine(buffer, fields, kDelimComma);
        benchmark::DoNotOptimize(fields);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadDelimitedLine)->Arg(1000)->Arg(100000);
