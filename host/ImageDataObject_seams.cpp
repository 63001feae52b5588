// Seam until the Display's picture object is built: the Display inserts no picture.

#include "host/ImageDataObject.h"

void ImageDataObject::InsertBitmap(RichText *control, const RgbImage &picture) {
    (void)control;
    (void)picture;
}
