// A small ZIP reader for the files users bring in (statements of several days, export workbooks).
// The central directory names the members; deflated data goes through the platform's raw-deflate
// stream. Checksums are not compared and the 64-bit extensions are not read. A ZIP is outside
// input: a megabyte of deflated blanks unpacks to a gigabyte, so inflating stops at a cap per member
// and per file, and members the caller will not read are never inflated.

export type ZipErrorMessage =
  "not a zip file" | "damaged zip file" | "unsupported compression" | "too large when unpacked";

export class ZipError extends Error {
  constructor(message: ZipErrorMessage) {
    super(message);
    this.name = "ZipError";
  }
}

export interface ZipEntryInfo {
  method: number;
  /** From the central directory: local headers of streamed archives leave it 0. */
  compressedSize: number;
  localOffset: number;
}

export interface ZipMember {
  name: string;
  bytes: Uint8Array;
}

/** The most one member may unpack to, unless the caller gives its own cap. */
export const ZIP_MEMBER_LIMIT = 64 * 1024 * 1024;
/** The most all members read from one file may unpack to together, unless the caller gives its own cap. */
export const ZIP_TOTAL_LIMIT = 64 * 1024 * 1024;

export interface UnzipOptions {
  /** The members to read; the others are neither inflated nor answered. All but folders when not given. */
  wanted?: (name: string) => boolean;
  /** Bytes one member may unpack to (default `ZIP_MEMBER_LIMIT`). */
  memberLimit?: number;
  /** Bytes the members read may unpack to together (default `ZIP_TOTAL_LIMIT`). */
  totalLimit?: number;
}

const LOCAL_HEADER = 0x04034b50;
const DIRECTORY_RECORD = 0x02014b50;
const END_RECORD = 0x06054b50;
const END_RECORD_SIZE = 22;
const MAX_COMMENT = 65_535;
const STORED = 0;
const DEFLATED = 8;

/** Little-endian reads that refuse to go beyond the end of the bytes. */
function reader(bytes: Uint8Array) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const within = (offset: number, length: number) => {
    if (offset < 0 || offset + length > bytes.length) throw new ZipError("damaged zip file");
  };
  return {
    u16: (offset: number) => (within(offset, 2), view.getUint16(offset, true)),
    u32: (offset: number) => (within(offset, 4), view.getUint32(offset, true)),
    slice: (offset: number, length: number) => (within(offset, length), bytes.subarray(offset, offset + length)),
  };
}

export function isZip(bytes: Uint8Array): boolean {
  return bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 && bytes[3] === 0x04;
}

/** The end record is searched from the back, over the longest comment it may carry. */
function findEndRecord(bytes: Uint8Array): number {
  const read = reader(bytes);
  const last = bytes.length - END_RECORD_SIZE;
  for (let offset = last; offset >= Math.max(0, last - MAX_COMMENT); offset -= 1) {
    if (read.u32(offset) === END_RECORD) return offset;
  }
  throw new ZipError("not a zip file");
}

const utf8 = new TextDecoder("utf-8");

/** The members in directory order; a name listed twice keeps its first place and its last facts. */
export function readZipDirectory(bytes: Uint8Array): Map<string, ZipEntryInfo> {
  const read = reader(bytes);
  const end = findEndRecord(bytes);
  const count = read.u16(end + 10);
  let offset = read.u32(end + 16);
  const entries = new Map<string, ZipEntryInfo>();
  for (let index = 0; index < count; index += 1) {
    if (read.u32(offset) !== DIRECTORY_RECORD) throw new ZipError("damaged zip file");
    const nameLength = read.u16(offset + 28);
    const extraLength = read.u16(offset + 30);
    const commentLength = read.u16(offset + 32);
    const name = utf8.decode(read.slice(offset + 46, nameLength));
    entries.set(name, {
      method: read.u16(offset + 10),
      compressedSize: read.u32(offset + 20),
      localOffset: read.u32(offset + 42),
    });
    offset += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

/**
 * Compressed data is fed to the inflater a few kilobytes at a time: deflate turns one kilobyte into
 * about a megabyte at most, so the output waiting to be counted stays a few megabytes.
 */
const INFLATE_INPUT_SLICE = 4096;

function slicesOf(data: Uint8Array): ReadableStream<Uint8Array<ArrayBuffer>> {
  let offset = 0;
  return new ReadableStream(
    {
      pull(controller) {
        if (offset >= data.length) controller.close();
        else controller.enqueue(data.slice(offset, offset + INFLATE_INPUT_SLICE));
        offset += INFLATE_INPUT_SLICE;
      },
    },
    { highWaterMark: 0 },
  );
}

function joined(chunks: readonly Uint8Array[], size: number): Uint8Array {
  const bytes = new Uint8Array(size);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.length;
  }
  return bytes;
}

/** Inflates until the end or until more than `limit` bytes came out, which stops it with an error. */
async function inflateRaw(data: Uint8Array, limit: number): Promise<Uint8Array> {
  const reader = slicesOf(data).pipeThrough(new DecompressionStream("deflate-raw")).getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return joined(chunks, size);
    size += value.length;
    if (size > limit) {
      await reader.cancel().catch(() => undefined);
      throw new ZipError("too large when unpacked");
    }
    chunks.push(value);
  }
}

/** The member's bytes; more than `limit` bytes unpacked (default `ZIP_MEMBER_LIMIT`) fails with "too large when unpacked". */
export async function readZipEntry(
  bytes: Uint8Array,
  info: ZipEntryInfo,
  limit = ZIP_MEMBER_LIMIT,
): Promise<Uint8Array> {
  const read = reader(bytes);
  if (read.u32(info.localOffset) !== LOCAL_HEADER) throw new ZipError("damaged zip file");
  const start = info.localOffset + 30 + read.u16(info.localOffset + 26) + read.u16(info.localOffset + 28);
  const data = bytes.subarray(start, Math.min(start + info.compressedSize, bytes.length));
  if (info.method === STORED) {
    if (data.length > limit) throw new ZipError("too large when unpacked");
    return data.slice();
  }
  if (info.method === DEFLATED) return inflateRaw(data, limit);
  throw new ZipError("unsupported compression");
}

/** The wanted members (every one that is no folder by default), read one after the other within the caps. */
export async function unzipFiles(bytes: Uint8Array, options: UnzipOptions = {}): Promise<ZipMember[]> {
  const { wanted = () => true, memberLimit = ZIP_MEMBER_LIMIT, totalLimit = ZIP_TOTAL_LIMIT } = options;
  const members: ZipMember[] = [];
  let unpacked = 0;
  for (const [name, info] of readZipDirectory(bytes)) {
    if (name.endsWith("/") || !wanted(name)) continue;
    const member = await readZipEntry(bytes, info, Math.min(memberLimit, totalLimit - unpacked));
    unpacked += member.length;
    members.push({ name, bytes: member });
  }
  return members;
}
