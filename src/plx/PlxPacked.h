// The packed container: one file that carries a layer document together with the media files it
// refers to, so that a title template (".acdt"), a title clip or the layer data of a project
// travels as a unit.
//
// File layout, every integer a 32-bit unsigned little-endian value:
//   0   Version (0x00010000)
//   4   FileSize: the size of the whole file
//   8   Crc: the CRC-32 of every byte from offset 12 to the end
//   12  the blocks, one after another, up to the end of the file
// A block:
//   0   BlockType: 0 a plain block, 0x80000001 a file block
//   4   BlockOffset: the absolute offset of the payload (the block's own offset + 12)
//   8   BlockSize: 4 + the payload's length, counted from this field to the end of the payload
//   12  the payload (none for a plain block)
// The payload of a file block: L (the stored name's length in UTF-16 code units), the stored name
// (UTF-16LE, no terminator), D (the number of data bytes), the file's bytes.
//
// Stored names use "\" between their parts, as the file format has them. A container comes from
// elsewhere, so reading trusts nothing in it: every length is checked against the bytes that are
// really there before anything is allocated or copied, and a stored name is extracted only when it
// names a file below the output folder (see PlxSafeRelativeName).
#pragma once

#include <QString>
#include <cstdint>

#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "plx/PlxObject.h"

class QIODevice;

// A container whose structure is damaged: a length that runs past the end of the file. It ends the
// container's UnPack with false.
TM_DECLARE_EXCEPTION(EPlxPackedError, Exception)

class TPlxPackedBlock : public TPlxObject {
  PLX_OBJECT_CLASS(TPlxPackedBlock)

public:
  static constexpr uint32_t PlainBlockType = 0;
  static constexpr uint32_t FileBlockType = 0x80000001u;

  uint32_t BlockType = PlainBlockType;
  uint32_t BlockOffset = 0;
  uint32_t BlockSize = 0;
  // The length of a block header.
  static constexpr uint32_t BlockSizeOf = 12;

  // Writes the header and the payload and then the block's size; false when the payload could not
  // be written whole.
  virtual bool Pack(QIODevice* Stream);
  // Writes the payload: nothing for a plain block.
  virtual bool BlockPack(QIODevice* Stream);
  // Reads the header after the type (which the container has read) and the payload; false when the
  // block could not be extracted. A length past the end of the data raises EPlxPackedError.
  virtual bool UnPack(QIODevice* Stream, const QString& OutPath);
  // Reads the payload: nothing for a plain block.
  virtual bool BlockUnPack(QIODevice* Stream, const QString& OutPath);

protected:
  void Construct() override;
};

class TPlxPackedBlockFile : public TPlxPackedBlock {
  PLX_OBJECT_CLASS(TPlxPackedBlockFile)

public:
  // The file on disk whose bytes the block carries ("/" or "\").
  QString SrcName;
  // The stored name under which the file is kept and later extracted below the output folder.
  QString DstName;

  // The length and name, then the size and the bytes of SrcName: a missing file is packed with no
  // bytes. False when the file cannot be read whole, or when its size or the container's size would
  // not fit the 32-bit fields; nothing is copied then.
  bool BlockPack(QIODevice* Stream) override;
  // Extracts the file into OutPath + the stored name, making its subfolders; a longer older file
  // there is shortened. A name that would lead out of OutPath, or a target that cannot be made,
  // skips the data and answers false (and is logged).
  bool BlockUnPack(QIODevice* Stream, const QString& OutPath) override;

  // Copies up to Count bytes from Source to Dest through one 65535-byte buffer, stopping at the end
  // of Source. The number of bytes copied, or -1 when a write failed.
  static int64_t CopyData(QIODevice* Dest, QIODevice* Source, int64_t Count);

protected:
  void Construct() override;
};

// The container; its items are the blocks, written in list order.
class TPlxPacked : public TPlxObjectList {
  PLX_OBJECT_CLASS(TPlxPacked)

public:
  uint32_t Version = 0x00010000;
  uint32_t FileSize = 0;
  uint32_t Crc = 0;

  // Writes every block into FileName, making its missing folders. The file is written beside the
  // target and replaces it only when every block was written whole, so a failure leaves an earlier
  // file as it was; Durability as TAtomicFile. False for an empty name, a file that cannot be
  // written and a block that fails.
  bool Pack(const QString& FileName, TFileDurability Durability = TFileDurability::Synced);
  // Checks the size and the CRC of FileName and then extracts its file blocks below OutPath (made
  // when missing), appending the blocks read to the list. A block that cannot be extracted is
  // skipped (and logged) without changing the result; a block of an unknown type ends the reading
  // with success. False for a missing file, a size or CRC that does not match, a length past the
  // end of the file and any read error; what was extracted before stays.
  bool UnPack(const QString& FileName, const QString& OutPath);

  // True when a file block's SrcName (and DstName) equals the name exactly.
  bool FindBlockFile(const QString& SrcName) const;
  bool FindBlockFile(const QString& SrcName, const QString& DstName) const;

  // Reads a block type at the stream's position and appends a new block of that type; nil at the
  // end of the data and for an unknown type. A type cut short raises EPlxPackedError.
  TPlxPackedBlock* ReadBlock(QIODevice* Stream);
};

// The stored name of a media file that a document packs along with itself: its path relative to
// the temporary library folder it lies in, else the 8 upper-case hexadecimal digits of the CRC-32
// of its path without the extension (with every "/" turned into "\") followed by the extension.
QString PlxPackedFileName(const QString& FileName);
// Adds a file block for FileName, stored under PlxPackedFileName, unless Pack holds one already or
// is nil.
void PlxPackFile(TPlxPacked* Pack, const QString& FileName);
