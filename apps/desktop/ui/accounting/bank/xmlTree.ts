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

/** The members of a DOM element the statement reader uses; a DOM element is one too. */
export interface XmlElement {
  readonly localName: string;
  readonly firstElementChild: XmlElement | null;
  readonly nextElementSibling: XmlElement | null;
  readonly textContent: string | null;
  getAttribute(name: string): string | null;
}

type Attributes = readonly (readonly [string, string])[];

class TreeElement implements XmlElement {
  firstElementChild: TreeElement | null = null;
  nextElementSibling: TreeElement | null = null;
  /** The text before the first child element: all of it in an element without children. */
  text = "";
  /** The text after the element, up to its next sibling or its parent's end. Kept so, a tree of many thousand elements holds no list. */
  tail = "";

  constructor(
    readonly tagName: string,
    readonly localName: string,
    private readonly attributes: Attributes | undefined,
  ) {}

  get textContent(): string {
    let text = this.text;
    for (let child = this.firstElementChild; child; child = child.nextElementSibling) text += child.textContent + child.tail;
    return text;
  }

  getAttribute(name: string): string | null {
    return this.attributes?.find(([given]) => given === name)?.[1] ?? null;
  }
}

const NAME_START = ":A-Z_a-z\\xC0-\\xD6\\xD8-\\xF6\\xF8-\\u02FF\\u0370-\\u037D\\u037F-\\u1FFF\\u200C\\u200D\\u2070-\\u218F\\u2C00-\\u2FEF\\u3001-\\uD7FF\\uF900-\\uFDCF\\uFDF0-\\uFFFD";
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
const DOCUMENT_TYPE = new RegExp(`^<!DOCTYPE${S}+${NAME}(?:${S}+(?:SYSTEM${S}+${SYSTEM_LITERAL}|PUBLIC${S}+${PUBLIC_LITERAL}${S}+${SYSTEM_LITERAL}))?${S}*>$`);

const NOT_WHITE = /[^ \t\r\n]/;
const ILLEGAL_CHARACTER = /[\x00-\x08\x0B\x0C\x0E-\x1F\uFFFE\uFFFF]/;
const REFERENCE = /&(?:(lt|gt|amp|quot|apos)|#([0-9]+)|#x([0-9a-fA-F]+));/y;
const PREDEFINED: Record<string, string> = { lt: "<", gt: ">", amp: "&", quot: '"', apos: "'" };

const XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";
const XMLNS_NAMESPACE = "http://www.w3.org/2000/xmlns/";

const isLegalCode = (code: number) =>
  code === 0x9 || code === 0xa || code === 0xd || (code >= 0x20 && code <= 0xd7ff) || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);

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
const attributeValue = (raw: string, offset: number) => resolved(lineEndsNormalised(raw).replace(/[\t\n]/g, " "), offset);

type Scope = ReadonlyMap<string, string>;

interface Open {
  element: TreeElement;
  scope: Scope;
  last: TreeElement | null;
}

/** Text read inside an open element: its own, or the tail of its last child. */
function addText(open: Open, text: string): void {
  if (open.last) open.last.tail += text;
  else open.element.text += text;
}

const INITIAL_SCOPE: Scope = new Map([["xml", XML_NAMESPACE]]);

/** A qualified name's prefix and local part; a name with more than one colon, or an empty part, is refused. */
function splitName(name: string, offset: number): [string | undefined, string] {
  const colon = name.indexOf(":");
  if (colon < 0) return [undefined, name];
  if (colon === 0 || colon === name.length - 1 || name.indexOf(":", colon + 1) >= 0) throw new XmlError(`the name ${name} is no qualified name`, offset);
  return [name.slice(0, colon), name.slice(colon + 1)];
}

/** The scope of an element declaring namespaces; the reserved prefixes keep their names. */
function declaredScope(parent: Scope, attributes: Attributes, offset: number): Scope {
  let scope: Map<string, string> | undefined;
  for (const [name, value] of attributes) {
    if (name !== "xmlns" && !name.startsWith("xmlns:")) continue;
    const prefix = name === "xmlns" ? "" : name.slice(6);
    const reserved = prefix === "xmlns" || value === XMLNS_NAMESPACE || (prefix === "xml") !== (value === XML_NAMESPACE);
    if (reserved || (prefix !== "" && value === "")) throw new XmlError(`the namespace declaration ${name} is not allowed`, offset);
    scope ??= new Map(parent);
    scope.set(prefix, value);
  }
  return scope ?? parent;
}

/** Refuses an unbound prefix, and two attributes of one name or of one namespace and local name. */
function checkNames(element: string, attributes: Attributes, scope: Scope, offset: number): void {
  const bound = (prefix: string | undefined) => {
    if (prefix !== undefined && prefix !== "xmlns" && !scope.has(prefix)) throw new XmlError(`the prefix ${prefix} is not declared`, offset);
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
  private readonly open: Open[] = [];
  private root: TreeElement | undefined;
  private seenDocumentType = false;
  private readonly names = new Map<string, readonly [string, string]>();

  /** Reads the next piece of the text as far as its tokens are complete. */
  *push(piece: string): Generator<XmlStep> {
    const illegal = ILLEGAL_CHARACTER.exec(piece);
    if (illegal) throw new XmlError("a character XML excludes", this.offset + this.buffer.length + illegal.index);
    this.offset += this.position;
    this.searched = Math.max(0, this.searched - this.position);
    this.buffer = this.buffer.slice(this.position) + piece;
    this.position = 0;
    yield* this.tokens(false);
  }

  /** The root element, once the last piece was pushed; refuses a document left open or without a root. */
  *end(): Generator<XmlStep, XmlElement> {
    yield* this.tokens(true);
    if (!this.root || this.open.length > 0) throw new XmlError("the document ends before its root element is closed", this.offset + this.buffer.length);
    return this.root;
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
    this.appendText(buffer.slice(position, end), this.at(position));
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

  private appendText(raw: string, offset: number): void {
    const current = this.open[this.open.length - 1];
    if (!current) {
      if (NOT_WHITE.test(raw)) throw new XmlError("text outside the root element", offset);
      return;
    }
    if (raw.includes("]]>")) throw new XmlError("]]> in text", offset);
    addText(current, resolved(lineEndsNormalised(raw), offset));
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
      if (buffer.indexOf("<", position + 1) >= 0) throw new XmlError("a start tag that is not well-formed", this.at(position));
      return this.incomplete(final);
    }
    this.position = START_TAG.lastIndex;
    this.openElement(match[1], match[2], match[3] === "/", this.at(position));
    return true;
  }

  private attributesOf(raw: string, offset: number): Attributes | undefined {
    if (raw === "") return undefined;
    const attributes: [string, string][] = [];
    for (const match of raw.matchAll(ATTRIBUTE)) attributes.push([match[1], attributeValue(match[2] ?? match[3], offset)]);
    return attributes;
  }

  /** The local part of a tag name, read once per name. */
  private namesOf(tagName: string, offset: number): readonly [string, string] {
    let names = this.names.get(tagName);
    if (!names) {
      names = [tagName, splitName(tagName, offset)[1]];
      this.names.set(tagName, names);
    }
    return names;
  }

  private openElement(tagName: string, rawAttributes: string, empty: boolean, offset: number): void {
    const parent = this.open[this.open.length - 1];
    if (!parent && this.root) throw new XmlError("a second root element", offset);
    const attributes = this.attributesOf(rawAttributes, offset);
    const scope = attributes ? declaredScope(parent?.scope ?? INITIAL_SCOPE, attributes, offset) : (parent?.scope ?? INITIAL_SCOPE);
    if (attributes || tagName.includes(":")) checkNames(tagName, attributes ?? [], scope, offset);
    const [name, localName] = this.namesOf(tagName, offset);
    const element = new TreeElement(name, localName, attributes);
    if (parent) {
      if (parent.last) parent.last.nextElementSibling = element;
      else parent.element.firstElementChild = element;
      parent.last = element;
    } else {
      this.root = element;
    }
    if (!empty) this.open.push({ element, scope, last: null });
  }

  private endTag(final: boolean): boolean {
    const { buffer, position } = this;
    END_TAG.lastIndex = position;
    const match = END_TAG.exec(buffer);
    if (!match) {
      if (this.find(">", position) >= 0) throw new XmlError("an end tag that is not well-formed", this.at(position));
      return this.incomplete(final);
    }
    const current = this.open.pop();
    if (current?.element.tagName !== match[1]) throw new XmlError(`the end tag ${match[1]} closes no element of its name`, this.at(position));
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
    const current = this.open[this.open.length - 1];
    if (!current) throw new XmlError("a CDATA section outside the root element", this.at(position));
    addText(current, lineEndsNormalised(buffer.slice(position + 9, end)));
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
      if (!target || target.toLowerCase() === "xml" || target.includes(":")) throw new XmlError("a processing instruction that is not well-formed or not at its place", this.at(position));
    }
    this.position = end + 2;
    return true;
  }

  private documentType(final: boolean): boolean {
    const { buffer, position } = this;
    const end = this.find(">", position);
    if (end < 0) return this.incomplete(final);
    const markup = buffer.slice(position, end + 1);
    if (this.root || this.seenDocumentType || !DOCUMENT_TYPE.test(markup)) throw new XmlError("a document type that is not well-formed, out of place, or declares its own content", this.at(position));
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
