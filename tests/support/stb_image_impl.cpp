// The one definition of stb_image for the test suites.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
