#pragma once

#include <QByteArray>

namespace lumra::testing {

// A second of silence as 16-bit mono PCM in a WAV file: the stand-ins' sample voice note.
inline QByteArray silentWav() {
  constexpr quint32 kRate = 8000;
  const QByteArray samples(kRate * 2, '\0');
  QByteArray out;
  const auto u32 = [&out](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&out](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  out += "RIFF";
  u32(36 + samples.size());
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(samples.size());
  return out + samples;
}

}  // namespace lumra::testing
