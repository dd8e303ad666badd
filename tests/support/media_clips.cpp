/*
 * Builds small media files for tests in code. The AVI and WAV writers assemble the RIFF layout
 * from the inside out: numbers are appended little-endian, bodies are wrapped into chunks, chunks
 * into lists, and the finished bytes go to disk in one write. The sticker is Lottie JSON passed
 * through gzip, while other formats come from an external gst-launch-1.0 process. A file that
 * cannot be opened or an encoding that fails throws std::runtime_error.
 */
#include "support/media_clips.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <stdexcept>
#include <zlib.h>

namespace lumra::testing {
namespace {

void u32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}
void u16(QByteArray& out, quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}
// The size field holds the body's length without the pad byte, which keeps the next chunk at an
// even offset. A 5-byte body gives 4 + 4 + 5 + 1 = 14 bytes with 5 in the size field. `id` must
// have at least four characters.
QByteArray chunk(const char* id, const QByteArray& body) {
  QByteArray out(id, 4);
  u32(out, body.size());
  out += body;
  if (body.size() % 2) out += '\0';
  return out;
}
// The kind is part of the body, so the size field counts its four bytes too.
QByteArray list(const char* kind, const QByteArray& body) {
  return chunk("LIST", QByteArray(kind, 4) + body);
}
void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

void writeAviClip(const QString& path, QSize size, int frames, int fps) {
  // Rows of a DIB are padded to 4 bytes; a width that is a multiple of 4 needs no padding, so
  // 64x48 takes 64 * 3 * 48 = 9216 bytes.
  const int frameBytes = size.width() * 3 * size.height();  // widths kept multiples of 4
  QByteArray avih;
  // The first value is microseconds per frame, cut to a whole number: 25 fps gives 40000, 30 fps
  // gives 33333. `fps` must not be zero.
  for (quint32 v :
       {quint32(1000000 / fps), quint32(frameBytes * fps), 0u, 0x10u, quint32(frames), 0u, 1u,
        quint32(frameBytes), quint32(size.width()), quint32(size.height()), 0u, 0u, 0u, 0u})
    u32(avih, v);
  QByteArray strh("vidsDIB ", 8);
  // Here the rate is the fraction fps / 1, which stays exact where the microseconds above are
  // rounded down.
  for (quint32 v :
       {0u, 0u, 0u, 1u, quint32(fps), 0u, quint32(frames), quint32(frameBytes), 0xFFFFFFFFu, 0u})
    u32(strh, v);
  for (int v : {0, 0, size.width(), size.height()}) u16(strh, v);
  QByteArray strf;
  for (quint32 v : {40u, quint32(size.width()), quint32(size.height())}) u32(strf, v);
  u16(strf, 1);
  u16(strf, 24);
  for (quint32 v : {0u, quint32(frameBytes), 0u, 0u, 0u, 0u}) u32(strf, v);
  const QByteArray hdrl =
      list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

  // Starts with the list's kind, because index offsets count from there. That is also why it is
  // wrapped by chunk("LIST", ...) below: list() would add a kind again.
  QByteArray movi("movi", 4);
  QByteArray idx1;
  for (int i = 0; i < frames; ++i) {
    idx1 += QByteArray("00db", 4);
    u32(idx1, 0x10);
    // Must be read before the frame is appended, as it is where that frame's chunk begins: 4 for
    // the first, then 4 + 8 + 9216 = 9228 with frames of 9216 bytes.
    u32(idx1, movi.size());
    u32(idx1, frameBytes);
    movi += chunk("00db", QByteArray(frameBytes, char(0x80)));
  }
  const QByteArray body = QByteArray("AVI ", 4) + hdrl + chunk("LIST", movi) + chunk("idx1", idx1);
  write(path, chunk("RIFF", body));
}

void writeWavClip(const QString& path, const QString& title, const QString& artist,
                  double seconds) {
  const int rate = 8000;
  QByteArray fmt;
  u16(fmt, 1);
  u16(fmt, 1);
  u32(fmt, rate);
  u32(fmt, rate * 2);
  u16(fmt, 2);
  u16(fmt, 16);
  QByteArray info;
  // The closing NUL is counted in the chunk's size. With both tags empty, the INFO list is left
  // out altogether.
  if (!title.isEmpty()) info += chunk("INAM", title.toUtf8() + '\0');
  if (!artist.isEmpty()) info += chunk("IART", artist.toUtf8() + '\0');
  QByteArray body = QByteArray("WAVE", 4) + chunk("fmt ", fmt);
  if (!info.isEmpty()) body += list("INFO", info);
  // Two bytes per mono sample: half a second is 4000 samples, so 8000 zero bytes.
  body += chunk("data", QByteArray(qRound(rate * seconds) * 2, '\0'));
  write(path, chunk("RIFF", body));
}

QByteArray gzipped(const QByteArray& bytes) {
  // compressBound allows for the smaller zlib wrapper; the 64 spare bytes cover the longer gzip
  // header and trailer, so a single deflate call can finish.
  QByteArray out(qsizetype(compressBound(uLong(bytes.size()))) + 64, '\0');
  z_stream stream{};
  // Adding 16 to the window bits asks zlib for a gzip wrapper.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = uInt(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(qsizetype(stream.total_out));
  deflateEnd(&stream);
  return out;
}

void writeTgsSticker(const QString& path) {
  static const QByteArray star =
      R"({"v":"5.5.2","fr":30,"ip":0,"op":60,"w":256,"h":256,"layers":[{"ty":4,"ip":0,"op":60,"st":0,)"
      R"("ks":{"a":{"a":0,"k":[0,0]},"p":{"a":0,"k":[128,128]},"r":{"a":0,"k":20}},"shapes":[)"
      R"({"ty":"sr","sy":1,"pt":{"a":0,"k":5},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0},)"
      R"("ir":{"a":0,"k":45},"or":{"a":0,"k":110},"is":{"a":0,"k":0},"os":{"a":0,"k":0}},)"
      R"({"ty":"fl","c":{"a":0,"k":[1,0.8,0.2,1]},"o":{"a":0,"k":100}}]}]})";
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(gzipped(star)) < 0)
    throw std::runtime_error("cannot write " + path.toStdString());
}

void encodeClip(const QString& path, const QStringList& pipeline) {
  QProcess gst;
  gst.start("gst-launch-1.0",
            QStringList{"-q"} + pipeline + QStringList{"!", "filesink", "location=" + path});
  // waitForFinished is also false when the program never started; errorString then gives the
  // reason, as there is no error output to show.
  if (!gst.waitForFinished(60'000) || gst.exitStatus() != QProcess::NormalExit ||
      gst.exitCode() != 0) {
    throw std::runtime_error("cannot encode " + path.toStdString() + ": " +
                             gst.readAllStandardError().toStdString() +
                             gst.errorString().toStdString());
  }
}

}  // namespace lumra::testing
