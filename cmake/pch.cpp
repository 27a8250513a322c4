// Compiles the precompiled header sets; nothing of its own.
