/*
 * Wraps a pthread mutex made recursive through an attribute object, which is needed only during
 * initialisation and is destroyed straight after it.
 */
#include "core/threads/CMutex.h"

namespace qen {

CMutex::CMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CMutex::~CMutex() { pthread_mutex_destroy(&Mutex); }

void CMutex::lock() { pthread_mutex_lock(&Mutex); }

void CMutex::unlock() { pthread_mutex_unlock(&Mutex); }

} // namespace qen
