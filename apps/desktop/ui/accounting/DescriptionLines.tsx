// An entry's description: the parts that imports and invoices join by " · " each on a line, the
// figures in them (an invoice's number, a date) kept whole.
import { WholeFigures } from "../core/WholeFigures";

export function DescriptionLines({ text }: { text: string }) {
  return (
    <>
      {text.split(" · ").map((line, index) => (
        <span key={index} className="block">
          <WholeFigures text={line} />
        </span>
      ))}
    </>
  );
}
