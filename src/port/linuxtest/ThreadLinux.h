#pragma once
// Thin wrappers over POSIX threads, mutexes and condition variables. Each
// returns the POSIX call's result, or -1 for a missing record (then nothing
// is called). There are no destroy functions: the objects are never destroyed.

#include <pthread.h>

struct sPthreadType {
    pthread_t thread;
};

struct sPthreadCond {
    pthread_cond_t cond;
};

struct sPthreadMutex {
    pthread_mutex_t mutex;
};

void InitPthreadType(sPthreadType* thread);
// The state of a statically initialised object: default attributes, an unlocked normal mutex.
void InitPthreadCond(sPthreadCond* cond);
void InitPthreadMutex(sPthreadMutex* mutex);

int PthreadCreate(sPthreadType* thread, void* (*start)(void*), void* arg);
// ESRCH for a record that never started a thread.
int PthreadJoin(sPthreadType thread);
int PthreadMutexLock(sPthreadMutex* mutex);
int PthreadMutexUnlock(sPthreadMutex* mutex);
int PthreadCondSignal(sPthreadCond* cond);
// Waits until signalled or until now (whole seconds) + seconds on the realtime
// clock; the caller holds mutex on entry and on return.
int PthreadCondTimedwait(sPthreadCond* cond, sPthreadMutex* mutex, int seconds);
