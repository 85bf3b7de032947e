#pragma once

class QThreadPool;

// The threads that probes block on. Probes wait on the network, not the processor, so they get a
// pool of their own: the global pool has as many threads as cores, and a list of probes there
// would wait behind each other (and hold up everything else that uses it).
QThreadPool *probeThreads();
