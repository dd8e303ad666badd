/*
 * Names the calling thread through pthread, cut to 15 characters because Linux refuses longer
 * names.
 */
#include "telegram/engine/runtime/thread_name.h"

#include <pthread.h>

namespace lumra::telegram {

void setCurrentThreadName(const std::string& name) {
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace lumra::telegram
