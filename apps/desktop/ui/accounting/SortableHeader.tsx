// A table header that sorts its column: the arrow shows the direction, a faded double arrow that
// another column sorts.
import type { ReactNode } from "react";
import { ArrowDown, ArrowUp, ArrowUpDown } from "lucide-react";
import type { SortState } from "./sortState";

export interface SortableHeaderProps {
  label: ReactNode;
  title: string;
  column: string;
  sort: SortState;
  onSort: (column: string) => void;
  right?: boolean;
  className?: string;
}

export function SortableHeader({ label, title, column, sort, onSort, right, className = "" }: SortableHeaderProps) {
  const sorted = sort.key === column;
  const icon = !sorted ? (
    <ArrowUpDown size={12} aria-hidden className="opacity-30" />
  ) : sort.dir === "asc" ? (
    <ArrowUp size={12} aria-hidden />
  ) : (
    <ArrowDown size={12} aria-hidden />
  );
  return (
    <th
      aria-sort={sorted ? (sort.dir === "asc" ? "ascending" : "descending") : "none"}
      className={`py-1 font-normal ${right ? "text-right" : ""} ${className}`}
    >
      <button
        type="button"
        title={title}
        aria-label={title}
        className="inline-flex items-center gap-1 hover:text-slate-700"
        onClick={() => onSort(column)}
      >
        {right && icon}
        {label}
        {!right && icon}
      </button>
    </th>
  );
}
