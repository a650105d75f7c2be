// An entry's description: the parts that imports and invoices join by " · " each on a line.
export function DescriptionLines({ text }: { text: string }) {
  return (
    <>
      {text.split(" · ").map((line, index) => (
        <span key={index} className="block">
          {line}
        </span>
      ))}
    </>
  );
}
