/*
 * Forwards each call to the matching pthread function once the null checks pass. The Init
 * functions store the values the other calls rely on. PthreadJoin compares a record against the
 * value-initialised pthread_t that InitPthreadType stores.
 */
#include "port/linuxtest/ThreadLinux.h"

#include <cerrno>
#include <ctime>

void InitPthreadType(sPthreadType* thread) {
    if (thread != nullptr) thread->thread = pthread_t();
}

void InitPthreadCond(sPthreadCond* cond) {
    if (cond != nullptr) cond->cond = PTHREAD_COND_INITIALIZER;
}

void InitPthreadMutex(sPthreadMutex* mutex) {
    if (mutex != nullptr) mutex->mutex = PTHREAD_MUTEX_INITIALIZER;
}

int PthreadCreate(sPthreadType* thread, void* (*start)(void*), void* arg) {
    if (thread == nullptr || start == nullptr) return -1;
    // Default attributes make the thread joinable; PthreadJoin discards its return value.
    return pthread_create(&thread->thread, nullptr, start, arg);
}

int PthreadJoin(sPthreadType thread) {
    // A record that never started a thread holds 0, which pthread_join would
    // dereference: answer as for an unknown thread instead.
    if (thread.thread == pthread_t()) return ESRCH;
    return pthread_join(thread.thread, nullptr);
}

int PthreadMutexLock(sPthreadMutex* mutex) {
    if (mutex == nullptr) return -1;
    return pthread_mutex_lock(&mutex->mutex);
}

int PthreadMutexUnlock(sPthreadMutex* mutex) {
    if (mutex == nullptr) return -1;
    return pthread_mutex_unlock(&mutex->mutex);
}

int PthreadCondSignal(sPthreadCond* cond) {
    if (cond == nullptr) return -1;
    return pthread_cond_signal(&cond->cond);
}

int PthreadCondTimedwait(sPthreadCond* cond, sPthreadMutex* mutex, int seconds) {
    if (cond == nullptr || mutex == nullptr) return -1;
    // Unsigned 32-bit sum of the whole seconds, as the callers count.
    const unsigned int deadline = static_cast<unsigned int>(std::time(nullptr)) + static_cast<unsigned int>(seconds);
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline);
    until.tv_nsec = 0;
    return pthread_cond_timedwait(&cond->cond, &mutex->mutex, &until);
}
