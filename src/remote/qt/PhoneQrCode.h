// PhoneQrCode: the QR code of the phones' address, drawn with libqrencode's symbol.
//
// Thread contract: any thread (a QImage, no widget).
#pragma once

#include <QImage>
#include <string>

namespace wirbelix {

// The QR code of text (error correction level M, byte mode) as a black-on-white picture with
// the standard quiet zone of four modules, each module moduleSize pixels square. A null image
// when text cannot be encoded.
QImage PhoneQrCode(const std::string& text, int moduleSize);

}  // namespace wirbelix
