/*
 * Passes a non-empty bitmap to a rich text control, which inserts it as a picture.
 */
#include "host/ImageDataObject.h"

void ImageDataObject::InsertBitmap(RichText *control, const RgbImage &picture) {
    if (!control || picture.w <= 0 || picture.h <= 0) return;
    RtPicture pic;
    pic.w = picture.w;
    pic.h = picture.h;
    pic.px = picture.px;
    control->insert_picture(pic);
}
