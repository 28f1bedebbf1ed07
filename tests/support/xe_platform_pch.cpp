// Nothing of its own: the target exists for the precompiled header the platform
// library's test programs reuse.
