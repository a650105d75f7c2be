// A strict reader of XML text into a light tree of elements, taken piece by piece and in short
// steps, so that a statement of many megabytes is read between the page's frames instead of in
// one task of the platform's parser. It accepts what a namespace-aware XML 1.0 parser accepts and
// refuses what it refuses, with one exception: a document type with declarations of its own is
// refused, as statements never carry one and its entities are how a small file expands without
// bound. The elements answer the few DOM members the statement reader asks of an element.

/** What the reader does between two chances for its caller to pause. */
export type XmlStep = "markup";

export class XmlError extends Error {
  constructor(reason: string, offset: number) {
    super(`not well-formed XML at character ${offset}: ${reason}`);
    this.name = "XmlError";
  }
}

/**
 * The members of a DOM element the statement reader uses; a DOM element is one too. An element of
 * the reader's tree is a view made where it is reached, so two views of one element are never the
 * same object: elements are told apart by their place, never compared by identity.
 */
export interface XmlElement {
  readonly localName: string;
  readonly firstElementChild: XmlElement | null;
  readonly nextElementSibling: XmlElement | null;
  readonly textContent: string | null;
  getAttribute(name: string): string | null;
}

type Attributes = readonly (readonly [string, string])[];

/** No element: the links and the attributes hold an element's index plus one. */
const NONE = 0;
/** A text slot's start when its text is held as a string of its own (resolved references, joined parts). */
const HELD = -1;

/** Numbers in blocks of a fixed size: a column grows by a block, never by copying what it holds. */
class Column {
  private static readonly BITS = 14;
  private static readonly MASK = (1 << Column.BITS) - 1;
  private readonly blocks: Int32Array[] = [];

  get(index: number): number {
    return this.blocks[index >> Column.BITS][index & Column.MASK];
  }

  set(index: number, value: number): void {
    const block = index >> Column.BITS;
    while (this.blocks.length <= block) this.blocks.push(new Int32Array(1 << Column.BITS));
    this.blocks[block][index & Column.MASK] = value;
  }
}

/**
 * The document's elements as columns of numbers, so that a tree of a million elements is a few
 * arrays rather than a million objects for the garbage collector to copy while it is built. Texts
 * are kept as where they stand in the text read (slot 2i: element i's text before its first child,
 * slot 2i + 1: its tail up to its next sibling or its parent's end), sliced when asked for.
 */
class Tree {
  size = 0;
  readonly firstChild = new Column();
  readonly nextSibling = new Column();
  readonly name = new Column();
  readonly attributes = new Column();
  readonly textStart = new Column();
  readonly textEnd = new Column();
  readonly held = new Map<number, string>();
  readonly names: (readonly [string, string])[] = [];
  readonly attributeSets: Attributes[] = [];
  /** The texts read, each with where it starts in the document; a text slot lies within the last one starting at or before it. */
  readonly chunks: string[] = [];
  readonly chunkStarts: number[] = [];

  /** A new element, without children or text; its index. */
  add(name: number, attributes: Attributes | undefined): number {
    const index = this.size++;
    this.name.set(index, name);
    this.attributes.set(index, attributes ? this.attributeSets.push(attributes) : NONE);
    this.firstChild.set(index, NONE);
    this.nextSibling.set(index, NONE);
    // Its two text slots, 2i and 2i + 1, share a block: setting the second makes room for both.
    this.textStart.set(2 * index + 1, 0);
    this.textEnd.set(2 * index + 1, 0);
    return index;
  }

  /** Adds text at the document's offsets to a slot; a slot's second part, rare, joins the first as a string. */
  addSpan(slot: number, start: number, end: number): void {
    if (this.textStart.get(slot) === this.textEnd.get(slot)) {
      this.textStart.set(slot, start);
      this.textEnd.set(slot, end);
    } else {
      this.addString(slot, this.documentText(start, end));
    }
  }

  addString(slot: number, text: string): void {
    if (text === "") return;
    this.held.set(slot, this.text(slot) + text);
    this.textStart.set(slot, HELD);
    this.textEnd.set(slot, 0);
  }

  text(slot: number): string {
    const start = this.textStart.get(slot);
    if (start === HELD) return this.held.get(slot)!;
    const end = this.textEnd.get(slot);
    return start === end ? "" : this.documentText(start, end);
  }

  private documentText(start: number, end: number): string {
    const { chunkStarts } = this;
    let low = 0;
    let high = chunkStarts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (chunkStarts[middle] <= start) low = middle;
      else high = middle - 1;
    }
    return this.chunks[low].slice(start - chunkStarts[low], end - chunkStarts[low]);
  }

  textContent(index: number): string {
    let text = this.text(2 * index);
    for (let child = this.firstChild.get(index); child !== NONE; child = this.nextSibling.get(child - 1)) {
      text += this.textContent(child - 1) + this.text(2 * (child - 1) + 1);
    }
    return text;
  }

  element(link: number): TreeElement | null {
    return link === NONE ? null : new TreeElement(this, link - 1);
  }
}

class TreeElement implements XmlElement {
  constructor(
    private readonly tree: Tree,
    private readonly index: number,
  ) {}

  get localName(): string {
    return this.tree.names[this.tree.name.get(this.index)][1];
  }

  get firstElementChild(): TreeElement | null {
    return this.tree.element(this.tree.firstChild.get(this.index));
  }

  get nextElementSibling(): TreeElement | null {
    return this.tree.element(this.tree.nextSibling.get(this.index));
  }

  get textContent(): string {
    return this.tree.textContent(this.index);
  }

  getAttribute(name: string): string | null {
    const set = this.tree.attributes.get(this.index);
    return set === NONE ? null : (this.tree.attributeSets[set - 1].find(([given]) => given === name)?.[1] ?? null);
  }
}

const NAME_START =
  ":A-Z_a-z\\xC0-\\xD6\\xD8-\\xF6\\xF8-\\u02FF\\u0370-\\u037D\\u037F-\\u1FFF\\u200C\\u200D\\u2070-\\u218F\\u2C00-\\u2FEF\\u3001-\\uD7FF\\uF900-\\uFDCF\\uFDF0-\\uFFFD";
const NAME_REST = `${NAME_START}\\-.0-9\\xB7\\u0300-\\u036F\\u203F\\u2040`;
/** Characters beyond the basic plane, as the surrogate pairs of U+10000 to U+EFFFF. */
const ASTRAL = "[\\uD800-\\uDB7F][\\uDC00-\\uDFFF]";
const NAME = `(?:[${NAME_START}]|${ASTRAL})(?:[${NAME_REST}]|${ASTRAL})*`;
/** XML's white space: not JavaScript's \s, which takes in no-break and other spaces. */
const S = "[ \\t\\r\\n]";
const QUOTED = `(?:"[^<"]*"|'[^<']*')`;

const START_TAG = new RegExp(`<(${NAME})((?:${S}+${NAME}${S}*=${S}*${QUOTED})*)${S}*(/?)>`, "y");
const ATTRIBUTE = new RegExp(`${S}+(${NAME})${S}*=${S}*(?:"([^<"]*)"|'([^<']*)')`, "g");
const END_TAG = new RegExp(`</(${NAME})${S}*>`, "y");
const PROCESSING_INSTRUCTION = new RegExp(`^<\\?(${NAME})(?:${S}[^]*)?\\?>$`);
const DECLARATION = new RegExp(
  `^<\\?xml${S}+version${S}*=${S}*(?:"1\\.[0-9]+"|'1\\.[0-9]+')` +
    `(?:${S}+encoding${S}*=${S}*(?:"[A-Za-z][A-Za-z0-9._-]*"|'[A-Za-z][A-Za-z0-9._-]*'))?` +
    `(?:${S}+standalone${S}*=${S}*(?:"(?:yes|no)"|'(?:yes|no)'))?${S}*\\?>$`,
);
const SYSTEM_LITERAL = `(?:"[^"]*"|'[^']*')`;
const PUBLIC_LITERAL = `(?:"[- \\r\\na-zA-Z0-9'()+,./:=?;!*#@$_%]*"|'[- \\r\\na-zA-Z0-9()+,./:=?;!*#@$_%]*')`;
const DOCUMENT_TYPE = new RegExp(
  `^<!DOCTYPE${S}+${NAME}(?:${S}+(?:SYSTEM${S}+${SYSTEM_LITERAL}|PUBLIC${S}+${PUBLIC_LITERAL}${S}+${SYSTEM_LITERAL}))?${S}*>$`,
);

const NOT_WHITE = /[^ \t\r\n]/;
const ILLEGAL_CHARACTER = /[\x00-\x08\x0B\x0C\x0E-\x1F\uFFFE\uFFFF]/;
const REFERENCE = /&(?:(lt|gt|amp|quot|apos)|#([0-9]+)|#x([0-9a-fA-F]+));/y;
const PREDEFINED: Record<string, string> = { lt: "<", gt: ">", amp: "&", quot: '"', apos: "'" };

const XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";
const XMLNS_NAMESPACE = "http://www.w3.org/2000/xmlns/";

const isLegalCode = (code: number) =>
  code === 0x9 ||
  code === 0xa ||
  code === 0xd ||
  (code >= 0x20 && code <= 0xd7ff) ||
  (code >= 0xe000 && code <= 0xfffd) ||
  (code >= 0x10000 && code <= 0x10ffff);

/** Text with its references replaced; a lone `&`, an unknown entity or a reference to a character XML excludes is refused. */
function resolved(raw: string, offset: number): string {
  let at = raw.indexOf("&");
  if (at < 0) return raw;
  let text = "";
  let from = 0;
  while (at >= 0) {
    REFERENCE.lastIndex = at;
    const match = REFERENCE.exec(raw);
    if (!match) throw new XmlError("an & that starts no known reference", offset + at);
    const code = match[1] ? -1 : match[2] ? Number.parseInt(match[2], 10) : Number.parseInt(match[3], 16);
    if (code !== -1 && !isLegalCode(code)) throw new XmlError("a reference to a character XML excludes", offset + at);
    text += raw.slice(from, at) + (match[1] ? PREDEFINED[match[1]] : String.fromCodePoint(code));
    from = REFERENCE.lastIndex;
    at = raw.indexOf("&", from);
  }
  return text + raw.slice(from);
}

const lineEndsNormalised = (raw: string) => (raw.includes("\r") ? raw.replace(/\r\n?/g, "\n") : raw);

/** An attribute's value as XML gives it without a document type: line ends and tabs become spaces. */
const attributeValue = (raw: string, offset: number) =>
  resolved(lineEndsNormalised(raw).replace(/[\t\n]/g, " "), offset);

type Scope = ReadonlyMap<string, string>;

const INITIAL_SCOPE: Scope = new Map([["xml", XML_NAMESPACE]]);

/** A qualified name's prefix and local part; a name with more than one colon, or an empty part, is refused. */
function splitName(name: string, offset: number): [string | undefined, string] {
  const colon = name.indexOf(":");
  if (colon < 0) return [undefined, name];
  if (colon === 0 || colon === name.length - 1 || name.indexOf(":", colon + 1) >= 0)
    throw new XmlError(`the name ${name} is no qualified name`, offset);
  return [name.slice(0, colon), name.slice(colon + 1)];
}

/** The scope of an element declaring namespaces; the reserved prefixes keep their names. */
function declaredScope(parent: Scope, attributes: Attributes, offset: number): Scope {
  let scope: Map<string, string> | undefined;
  for (const [name, value] of attributes) {
    if (name !== "xmlns" && !name.startsWith("xmlns:")) continue;
    const prefix = name === "xmlns" ? "" : name.slice(6);
    const reserved =
      prefix === "xmlns" || value === XMLNS_NAMESPACE || (prefix === "xml") !== (value === XML_NAMESPACE);
    if (reserved || (prefix !== "" && value === ""))
      throw new XmlError(`the namespace declaration ${name} is not allowed`, offset);
    scope ??= new Map(parent);
    scope.set(prefix, value);
  }
  return scope ?? parent;
}

/** Refuses an unbound prefix, and two attributes of one name or of one namespace and local name. */
function checkNames(element: string, attributes: Attributes, scope: Scope, offset: number): void {
  const bound = (prefix: string | undefined) => {
    if (prefix !== undefined && prefix !== "xmlns" && !scope.has(prefix))
      throw new XmlError(`the prefix ${prefix} is not declared`, offset);
  };
  bound(splitName(element, offset)[0]);
  const seen = new Set<string>();
  for (const [name] of attributes) {
    const [prefix, local] = splitName(name, offset);
    bound(prefix);
    const expanded = prefix === undefined || prefix === "xmlns" ? name : `{${scope.get(prefix)}}${local}`;
    if (seen.has(name) || seen.has(expanded)) throw new XmlError(`the attribute ${name} is given twice`, offset);
    seen.add(name).add(expanded);
  }
}

/** Tokens read between two steps: a step stays far below a millisecond. */
const TOKENS_PER_STEP = 64;

export class XmlTreeBuilder {
  /** The text not yet read: the end of the last piece that did not complete a token. */
  private buffer = "";
  private position = 0;
  /** Where, in the document, the buffer starts. */
  private offset = 0;
  /** How far the buffer has been searched for the end of the token at `position`. */
  private searched = 0;
  /** Where each marker next stands in the buffer, from where it was last looked for on: a text is checked without being cut out. */
  private readonly ahead = new Map<string, number>();
  private readonly tree = new Tree();
  /** The open elements, innermost last: each one's index, namespace scope and last child so far. */
  private readonly openIndex: number[] = [];
  private readonly openScope: Scope[] = [];
  private readonly openLast: number[] = [];
  private hasRoot = false;
  private seenDocumentType = false;
  private readonly nameIds = new Map<string, number>();

  /** Reads the next piece of the text as far as its tokens are complete. */
  *push(piece: string): Generator<XmlStep> {
    const illegal = ILLEGAL_CHARACTER.exec(piece);
    if (illegal) throw new XmlError("a character XML excludes", this.offset + this.buffer.length + illegal.index);
    this.offset += this.position;
    this.searched = Math.max(0, this.searched - this.position);
    this.buffer = this.buffer.slice(this.position) + piece;
    this.position = 0;
    this.ahead.clear();
    this.tree.chunks.push(this.buffer);
    this.tree.chunkStarts.push(this.offset);
    yield* this.tokens(false);
  }

  /** The root element, once the last piece was pushed; refuses a document left open or without a root. */
  *end(): Generator<XmlStep, XmlElement> {
    yield* this.tokens(true);
    if (!this.hasRoot || this.openIndex.length > 0)
      throw new XmlError("the document ends before its root element is closed", this.offset + this.buffer.length);
    return this.tree.element(1)!;
  }

  private *tokens(final: boolean): Generator<XmlStep> {
    let read = 0;
    while (this.position < this.buffer.length) {
      const advanced = this.buffer.charCodeAt(this.position) === 0x3c ? this.markup(final) : this.text(final);
      if (!advanced) return;
      this.searched = 0;
      read += 1;
      if (read % TOKENS_PER_STEP === 0) yield "markup";
    }
  }

  private at = (index: number) => this.offset + index;

  /** Where `marker` is found from `from` on, searching only what was not searched before; -1 when it is not there yet. */
  private find(marker: string, from: number): number {
    const found = this.buffer.indexOf(marker, Math.max(from, this.searched - marker.length + 1));
    if (found < 0) this.searched = this.buffer.length;
    return found;
  }

  private incomplete(final: boolean): false {
    if (final) throw new XmlError("the document ends inside markup", this.at(this.buffer.length));
    return false;
  }

  /** Text up to the next markup; at the end of a piece, all of it that cannot be the start of a reference or a line end. */
  private text(final: boolean): boolean {
    const { buffer, position } = this;
    let end = buffer.indexOf("<", position);
    if (end < 0) {
      end = final ? buffer.length : this.safeTextEnd();
      if (end <= position) return this.incomplete(final);
    }
    this.appendText(position, end);
    this.position = end;
    return true;
  }

  /** The end of a piece's text that cannot go on in the next piece: a reference, a "]]" and a carriage return are held back. */
  private safeTextEnd(): number {
    const { buffer, position } = this;
    let end = buffer.length;
    const ampersand = buffer.lastIndexOf("&");
    if (ampersand >= position && buffer.indexOf(";", ampersand) < 0) end = ampersand;
    while (end > position && (buffer.charCodeAt(end - 1) === 0x5d || buffer.charCodeAt(end - 1) === 0x0d)) end -= 1;
    return end;
  }

  /** The buffer's text from start to end, kept as where it stands unless its references or line ends change it. */
  private appendText(start: number, end: number): void {
    const offset = this.at(start);
    if (this.openIndex.length === 0) {
      if (NOT_WHITE.test(this.buffer.slice(start, end))) throw new XmlError("text outside the root element", offset);
      return;
    }
    if (this.occursBefore("]]>", start, end)) throw new XmlError("]]> in text", offset);
    const slot = this.textSlot();
    if (this.occursBefore("&", start, end) || this.occursBefore("\r", start, end)) {
      this.tree.addString(slot, resolved(lineEndsNormalised(this.buffer.slice(start, end)), offset));
    } else {
      this.tree.addSpan(slot, offset, this.at(end));
    }
  }

  /** Whether the marker stands in the buffer between start and end; each place is searched once, as texts come in order. */
  private occursBefore(marker: string, start: number, end: number): boolean {
    let at = this.ahead.get(marker);
    if (at === undefined || (at >= 0 && at < start)) {
      at = this.buffer.indexOf(marker, start);
      this.ahead.set(marker, at);
    }
    return at >= 0 && at < end;
  }

  /** Where text read now goes: the innermost open element's own text, or the tail of its last child. */
  private textSlot(): number {
    const top = this.openIndex.length - 1;
    const last = this.openLast[top];
    return last === NONE ? 2 * this.openIndex[top] : 2 * (last - 1) + 1;
  }

  private markup(final: boolean): boolean {
    const { buffer, position } = this;
    const next = buffer.charCodeAt(position + 1);
    if (Number.isNaN(next)) return this.incomplete(final);
    if (next === 0x2f) return this.endTag(final);
    if (next === 0x3f) return this.processingInstruction(final);
    if (next !== 0x21) return this.startTag(final);
    if (buffer.startsWith("<!--", position)) return this.comment(final);
    if (buffer.startsWith("<![CDATA[", position)) return this.characterData(final);
    if (buffer.startsWith("<!DOCTYPE", position)) return this.documentType(final);
    if (buffer.length - position < "<![CDATA[".length && !final) return false;
    throw new XmlError("markup that is neither a comment, a CDATA section nor a document type", this.at(position));
  }

  private startTag(final: boolean): boolean {
    const { buffer, position } = this;
    START_TAG.lastIndex = position;
    const match = START_TAG.exec(buffer);
    if (!match) {
      // A tag holds no "<": once one follows, the tag was whole and is not well-formed.
      if (buffer.indexOf("<", position + 1) >= 0)
        throw new XmlError("a start tag that is not well-formed", this.at(position));
      return this.incomplete(final);
    }
    this.position = START_TAG.lastIndex;
    this.openElement(match[1], match[2], match[3] === "/", this.at(position));
    return true;
  }

  private attributesOf(raw: string, offset: number): Attributes | undefined {
    if (raw === "") return undefined;
    const attributes: [string, string][] = [];
    for (const match of raw.matchAll(ATTRIBUTE))
      attributes.push([match[1], attributeValue(match[2] ?? match[3], offset)]);
    return attributes;
  }

  /** A tag name's number in the tree, its local part read once per name. */
  private nameOf(tagName: string, offset: number): number {
    let id = this.nameIds.get(tagName);
    if (id === undefined) {
      id = this.tree.names.push([tagName, splitName(tagName, offset)[1]]) - 1;
      this.nameIds.set(tagName, id);
    }
    return id;
  }

  private openElement(tagName: string, rawAttributes: string, empty: boolean, offset: number): void {
    const top = this.openIndex.length - 1;
    if (top < 0 && this.hasRoot) throw new XmlError("a second root element", offset);
    const attributes = this.attributesOf(rawAttributes, offset);
    const parentScope = top < 0 ? INITIAL_SCOPE : this.openScope[top];
    const scope = attributes ? declaredScope(parentScope, attributes, offset) : parentScope;
    if (attributes || tagName.includes(":")) checkNames(tagName, attributes ?? [], scope, offset);
    const { tree } = this;
    const index = tree.add(this.nameOf(tagName, offset), attributes);
    if (top < 0) {
      this.hasRoot = true;
    } else {
      const last = this.openLast[top];
      if (last === NONE) tree.firstChild.set(this.openIndex[top], index + 1);
      else tree.nextSibling.set(last - 1, index + 1);
      this.openLast[top] = index + 1;
    }
    if (!empty) {
      this.openIndex.push(index);
      this.openScope.push(scope);
      this.openLast.push(NONE);
    }
  }

  private endTag(final: boolean): boolean {
    const { buffer, position } = this;
    END_TAG.lastIndex = position;
    const match = END_TAG.exec(buffer);
    if (!match) {
      if (this.find(">", position) >= 0) throw new XmlError("an end tag that is not well-formed", this.at(position));
      return this.incomplete(final);
    }
    const top = this.openIndex.length - 1;
    const open = top < 0 ? undefined : this.tree.names[this.tree.name.get(this.openIndex[top])][0];
    if (open !== match[1])
      throw new XmlError(`the end tag ${match[1]} closes no element of its name`, this.at(position));
    this.openIndex.pop();
    this.openScope.pop();
    this.openLast.pop();
    this.position = END_TAG.lastIndex;
    return true;
  }

  private comment(final: boolean): boolean {
    const { buffer, position } = this;
    const hyphens = this.find("--", position + 4);
    if (hyphens < 0 || hyphens + 2 >= buffer.length) return this.incomplete(final);
    // "--" ends a comment and may appear nowhere else in it; "--->" ends one with a hyphen, which is refused too.
    if (buffer.charCodeAt(hyphens + 2) !== 0x3e) throw new XmlError("-- inside a comment", this.at(hyphens));
    this.position = hyphens + 3;
    return true;
  }

  private characterData(final: boolean): boolean {
    const { buffer, position } = this;
    const end = this.find("]]>", position + 9);
    if (end < 0) return this.incomplete(final);
    if (this.openIndex.length === 0) throw new XmlError("a CDATA section outside the root element", this.at(position));
    this.tree.addString(this.textSlot(), lineEndsNormalised(buffer.slice(position + 9, end)));
    this.position = end + 3;
    return true;
  }

  private processingInstruction(final: boolean): boolean {
    const { buffer, position } = this;
    const end = this.find("?>", position + 2);
    if (end < 0) return this.incomplete(final);
    const markup = buffer.slice(position, end + 2);
    const declaration = this.at(position) === 0 && markup.startsWith("<?xml") && /^<\?xml[ \t\r\n?]/.test(markup);
    if (declaration) {
      if (!DECLARATION.test(markup)) throw new XmlError("an XML declaration that is not well-formed", 0);
    } else {
      const target = PROCESSING_INSTRUCTION.exec(markup)?.[1];
      if (!target || target.toLowerCase() === "xml" || target.includes(":"))
        throw new XmlError("a processing instruction that is not well-formed or not at its place", this.at(position));
    }
    this.position = end + 2;
    return true;
  }

  private documentType(final: boolean): boolean {
    const { buffer, position } = this;
    const end = this.find(">", position);
    if (end < 0) return this.incomplete(final);
    const markup = buffer.slice(position, end + 1);
    if (this.hasRoot || this.seenDocumentType || !DOCUMENT_TYPE.test(markup))
      throw new XmlError(
        "a document type that is not well-formed, out of place, or declares its own content",
        this.at(position),
      );
    this.seenDocumentType = true;
    this.position = end + 1;
    return true;
  }
}

/** A whole text read at once; a reader of pieces in steps does the same in slices. */
export function parseXmlText(text: string): XmlElement {
  const builder = new XmlTreeBuilder();
  const steps = (function* () {
    yield* builder.push(text);
    return yield* builder.end();
  })();
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}
