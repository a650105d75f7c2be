// A text a user wrote (an entry's description, an import's reference) set so that the figures in
// it never break over two lines: "Rechnung 2025-001" may break before the number, never at its
// hyphen. Each figure is a span of its own that does not wrap; the text as read aloud or copied
// stays as written.

/** A piece of a text: a figure, to be kept on one line, or the words around it. */
export interface TextPiece {
  text: string;
  figure: boolean;
}

// Letters and digits joined by the marks numbers, codes and dates are written with (2025-001,
// RE-2025-001, 01.02.2025, Q1/2025, 1'250.00, or 1 250.00 grouped by a no-break space); a mark
// ending the run (a full stop, a comma) is the sentence's. With a currency code before or after it,
// or a per cent sign after it, a number is an amount or a rate, kept with its unit (CHF 12.50, 3.5 %).
const mark = "[-–/.:,’'\\u00a0\\u202f]";
const space = "[ \\u00a0\\u202f]";
const run = `[\\p{L}\\p{N}]+(?:${mark}[\\p{L}\\p{N}]+)*`;
const code = "[A-Z]{3}";
const candidate = new RegExp(
  `(?<unitBefore>(?<![\\p{L}\\p{N}])${code}${space})?[-−]?(?<number>${run})(?<unitAfter>${space}?%|${space}${code}(?![\\p{L}\\p{N}]))?`,
  "gu",
);
const digitsOnlyPart = new RegExp(`(?:^|${mark})\\d+(?=$|${mark})`, "u");
const joined = new RegExp(mark, "u");

/** A run is a figure when one of its parts is digits only and it is written in parts or with a unit. */
const isFigure = (groups: Record<string, string | undefined>) =>
  digitsOnlyPart.test(groups.number!) &&
  (joined.test(groups.number!) || groups.unitBefore !== undefined || groups.unitAfter !== undefined);

export function textPieces(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let at = 0;
  for (const match of text.matchAll(candidate)) {
    if (!isFigure(match.groups!)) continue;
    if (match.index > at) pieces.push({ text: text.slice(at, match.index), figure: false });
    pieces.push({ text: match[0], figure: true });
    at = match.index + match[0].length;
  }
  if (at < text.length) pieces.push({ text: text.slice(at), figure: false });
  return pieces;
}

export function WholeFigures({ text }: { text: string }) {
  return (
    <>
      {textPieces(text).map((piece, index) =>
        piece.figure ? (
          <span key={index} className="whitespace-nowrap">
            {piece.text}
          </span>
        ) : (
          piece.text
        ),
      )}
    </>
  );
}
