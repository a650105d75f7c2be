// A one-line text that may be longer than its field (an e-mail's subject with a long company name):
// it wraps inside the field, which grows to its lines, instead of running out of view. Enter adds
// no line break and a pasted one becomes a blank, so the text stays one line.
import { useLayoutEffect, useRef } from "react";

export interface WrappingLineFieldProps {
  /**
   * The field's name, given to it as its own: a label around it would also read the text the
   * field holds (a textarea keeps its value as its content) and name it by label and value.
   */
  label: string;
  value: string;
  onChange: (value: string) => void;
  className: string;
  maxLength?: number;
}

export function WrappingLineField({ label, value, onChange, className, maxLength }: WrappingLineFieldProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    const element = field.current;
    if (!element) return;
    const fit = () => {
      element.style.height = "auto";
      element.style.height = `${element.scrollHeight + element.offsetHeight - element.clientHeight}px`;
    };
    fit();
    // A new width wraps the text anew.
    const resized = new ResizeObserver(fit);
    resized.observe(element);
    return () => resized.disconnect();
  }, [value]);
  return (
    <textarea
      ref={field}
      rows={1}
      aria-label={label}
      className={`${className} resize-none overflow-hidden`}
      maxLength={maxLength}
      value={value}
      onKeyDown={(event) => {
        if (event.key === "Enter") event.preventDefault();
      }}
      onChange={(event) => onChange(event.target.value.replace(/\r?\n/g, " "))}
    />
  );
}
