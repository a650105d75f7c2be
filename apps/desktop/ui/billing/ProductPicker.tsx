// The select that adds a product's line. The engines change a closed select's value on the keys
// that browse it (the arrows, Home, End, a letter) and fire change at once, so a change only adds
// the product when it was picked from the opened list; a product reached by browsing is added
// once Enter or Space presses the select, and Escape or leaving the select puts it back to its
// empty option, so that nothing is added unasked.
import { useRef, type ChangeEvent, type KeyboardEvent } from "react";
import { sizedInput } from "../kit";
import type { Product } from "../records/types";

const browsingKeys = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown"]);

/** A key with which the closed select moves its selection rather than opening its list. */
function browses(event: KeyboardEvent): boolean {
  if (event.altKey || event.ctrlKey || event.metaKey) return false;
  return browsingKeys.has(event.key) || (event.key.length === 1 && event.key !== " ");
}

export interface ProductPickerProps {
  label: string;
  products: readonly Product[];
  money: (amount: number) => string;
  onPick: (id: string) => void;
}

export function ProductPicker({ label, products, money, onPick }: ProductPickerProps) {
  // The select keeps what it shows itself: once it is put back, WebKitGTK fires no change when
  // browsing reaches the option of its last change again, so Enter reads the select's own value.
  const select = useRef<HTMLSelectElement>(null);
  // Set while a browsing key is down: the change it brings only shows a product.
  const browsing = useRef(false);
  const showNone = () => {
    if (select.current) select.current.value = "";
  };
  const pick = (id: string) => {
    showNone();
    onPick(id);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLSelectElement>) => {
    browsing.current = browses(event);
    const shown = event.currentTarget.value;
    if (!shown) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      pick(shown);
    } else if (event.key === "Escape") {
      event.preventDefault();
      showNone();
    }
  };
  const onChange = (event: ChangeEvent<HTMLSelectElement>) => {
    if (!browsing.current && event.target.value) pick(event.target.value);
  };

  return (
    <select
      ref={select}
      // As wide as its longest product where there is room, never wider than its place.
      className={`${sizedInput("w-auto")} max-w-full`}
      aria-label={label}
      defaultValue=""
      onKeyDown={onKeyDown}
      onKeyUp={() => {
        browsing.current = false;
      }}
      // The list opens on its empty option, so that picking the product shown is a change too.
      onMouseDown={showNone}
      onBlur={showNone}
      onChange={onChange}
    >
      <option value="">{label}</option>
      {products.map((product) => (
        <option key={product.id} value={product.id}>
          {product.name} · {money(product.unitPrice)}
        </option>
      ))}
    </select>
  );
}
