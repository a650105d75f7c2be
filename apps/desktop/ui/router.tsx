// The routes of the signed-in application. A failing screen is replaced by the error screen
// inside the frame; a failure of the frame itself by the error screen alone.
import { createBrowserRouter, type RouteObject } from "react-router";
import { Layout } from "./Layout";
import { RouteError } from "./RouteError";

/** Screens join the table with their module's guard as they are built. */
const screens: RouteObject[] = [{ path: "*", element: <RouteError notFound /> }];

export const routes: RouteObject[] = [
  {
    path: "/",
    element: <Layout />,
    errorElement: <RouteError />,
    children: [{ errorElement: <RouteError />, children: screens }],
  },
];

export function createAppRouter() {
  return createBrowserRouter(routes);
}
