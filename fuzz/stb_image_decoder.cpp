// The picture decoder's own code, built from its header with the fuzzer's flags so that the
// fuzzer sees inside it (the system library is built without them).
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
