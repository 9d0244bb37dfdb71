// A library that VXNEEDS imports and that is not where the loader can find it.
extern "C" int VxGoneMarker(void) { return 1; }
