#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace lumra::telegram {

// Shares the objects one thread makes so that they come back to that thread to be destroyed.
// The allocator serves a thread fastest from memory the same thread freed: destroyed on the
// receiving threads, every decoded object would go back to the decoding thread's heap under
// its lock, and the next ones would be built from cold memory.
template <typename T>
class DecodedObjectReturns {
 public:
  DecodedObjectReturns() : _returned(std::make_shared<Returned>()) {}
  // Destroys what is waiting; objects let go later are destroyed where they are let go.
  ~DecodedObjectReturns() {
    {
      std::lock_guard lock(_returned->mutex);
      _returned->open = false;
    }
    destroyReturned();
  }
  DecodedObjectReturns(const DecodedObjectReturns&) = delete;
  DecodedObjectReturns& operator=(const DecodedObjectReturns&) = delete;

  std::shared_ptr<const T> share(T object) const {
    return std::shared_ptr<const T>(new const T(std::move(object)),
                                    [returned = _returned](const T* object) {
                                      {
                                        std::lock_guard lock(returned->mutex);
                                        if (returned->open) {
                                          returned->objects.push_back(object);
                                          return;
                                        }
                                      }
                                      delete object;
                                    });
  }

  // On the thread that shares: destroys the objects whose last owner has let them go.
  void destroyReturned() {
    {
      std::lock_guard lock(_returned->mutex);
      _destroying.swap(_returned->objects);
    }
    for (const T* object : _destroying) delete object;
    _destroying.clear();
  }

 private:
  struct Returned {
    std::mutex mutex;
    std::vector<const T*> objects;
    bool open = true;
  };
  std::shared_ptr<Returned> _returned;
  // Swapped with the waiting list, so neither list's buffer is freed on another thread.
  std::vector<const T*> _destroying;
};

}  // namespace lumra::telegram
