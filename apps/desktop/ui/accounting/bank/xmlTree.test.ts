import { describe, expect, it } from "vitest";
import { parseXmlText, XmlTreeBuilder, type XmlElement } from "./xmlTree";

/** Each element's local name, attribute Ccy and text, in document order. */
function outline(element: XmlElement | null, lines: string[] = []): string[] {
  for (let current = element; current; current = current.nextElementSibling) {
    lines.push(`${current.localName} ${current.getAttribute("Ccy")} ${JSON.stringify(current.textContent)}`);
    outline(current.firstElementChild, lines);
  }
  return lines;
}

function inPieces(text: string, size: number): XmlElement {
  const builder = new XmlTreeBuilder();
  const steps = (function* () {
    for (let at = 0; at < text.length; at += size) yield* builder.push(text.slice(at, at + size));
    return yield* builder.end();
  })();
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

describe("a document pushed in pieces", () => {
  // Texts that a piece's end may cut: references, a line end of two characters, CDATA between
  // parts of one text, a tail after an element, "]" that could start "]]>".
  const document =
    '<?xml version="1.0"?><Document xmlns="urn:x"><Ntry><Amt Ccy="CHF">12.50</Amt>' +
    "<Nm>Müller &amp; Söhne\r\nAG &#x41;</Nm><Ustrd>Rechnung <![CDATA[<42>]]> bezahlt ]</Ustrd></Ntry>nach<Ntry/></Document>";
  const whole = outline(parseXmlText(document));

  it("reads the texts as XML gives them", () => {
    expect(whole).toEqual([
      `Document null "12.50Müller & Söhne\\nAG ARechnung <42> bezahlt ]nach"`,
      `Ntry null "12.50Müller & Söhne\\nAG ARechnung <42> bezahlt ]"`,
      `Amt CHF "12.50"`,
      `Nm null "Müller & Söhne\\nAG A"`,
      `Ustrd null "Rechnung <42> bezahlt ]"`,
      `Ntry null ""`,
    ]);
  });

  it.each([1, 2, 3, 5, 8, 13, 64])("reads alike in pieces of %i characters", (size) => {
    expect(outline(inPieces(document, size))).toEqual(whole);
  });
});
