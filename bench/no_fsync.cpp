// Preloaded into a measured process (LD_PRELOAD), this makes fsync and fdatasync return at once,
// so a run shows how much of its time the syncs take. Only for measuring: a program run this way
// may leave empty files behind after a crash.

extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
