// The image decoder over any bytes, and over an image-sized buffer filled from the input.
#include "FuzzSupport.h"
#include "image/BankDecoder.h"

#include <algorithm>
#include <vector>

using namespace telvari;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    image::DecodedImage decoded;
    (void)image::decodeImage({data, size}, decoded);
    std::vector<std::uint8_t> image(image::kImageSize, 0);
    std::copy_n(data, std::min(size, image.size()), image.begin());
    if (!image::decodeImage(image, decoded)) broken("an image-sized buffer was refused");
    if (decoded.rules.size() > 256) broken("more rules than the table holds");
    return 0;
}
