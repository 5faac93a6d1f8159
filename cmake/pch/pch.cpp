// Compiles the precompiled headers once; the folder libraries reuse them.
