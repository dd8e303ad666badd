#include "testing/typedstream_builder/hostile_bodies.h"

#include <cstdint>
#include <functional>

#include "testing/typedstream_builder/typed_stream_builder.h"

namespace lumra::testing {
namespace {

constexpr std::size_t kSharedSize = 20 * 1024;
// The tag of a new class.
constexpr int kNewClass = 0x84;

// One top-level group of `count` values of `encoding`, each written by `value` (given its index).
std::string groupOf(char encoding, int count,
                    const std::function<void(TypedStreamBuilder&, int)>& value) {
  TypedStreamBuilder body;
  body.group(std::string(static_cast<std::size_t>(count), encoding));
  for (int i = 0; i < count; ++i) value(body, i);
  return body.bytes();
}

}  // namespace

std::vector<HostileBody> largeStringReferredToOverAndOver() {
  const std::string shared(kSharedSize, 'x');
  std::vector<HostileBody> bodies;
  for (char encoding : {'%', ':'}) {
    bodies.push_back({encoding == '%' ? "atoms" : "selectors",
                      groupOf(encoding, 10000, [&](auto& b, int) { b.sharedString(shared); }), ""});
  }
  // A new C string each time, its contents a reference to the shared string.
  bodies.push_back({"C strings of shared contents",
                    groupOf('*', 10000, [&](auto& b, int) { b.cString(shared); }), ""});
  // One C string, then references to its object-table entry.
  bodies.push_back({"references to a C string",
                    groupOf('*', 10000,
                            [&](auto& b, int i) {
                              if (i == 0) {
                                b.cString(shared);
                              } else {
                                b.objectReference(0);
                              }
                            }),
                    ""});
  // A new class each time (name, version 0, no superclass), its name a reference.
  bodies.push_back(
      {"class names",
       groupOf('#', 5000,
               [&](auto& b, int) { b.raw({kNewClass}).sharedString(shared).integer(0).nil(); }),
       ""});
  // Attributed strings whose string is the first one's string object, referred to.
  std::int64_t string = -1;
  bodies.push_back({"a string object referred to",
                    groupOf('@', 4000,
                            [&](auto& b, int) {
                              b.beginObject({{"NSAttributedString", 0}, {"NSObject", 0}});
                              if (string < 0) {
                                string = b.nextObjectNumber();
                                b.nsString(shared);
                              } else {
                                b.group("@").objectReference(string);
                              }
                              b.endObject();
                            }),
                    shared});
  return bodies;
}

}  // namespace lumra::testing
