// SCENA articles 32 to 35: each runs the article page with its own content.
#include "articles/article_page.h"
#include "articles/articles.h"

void scena_article_32() { article_page(scena_articles[31]); }
void scena_article_33() { article_page(scena_articles[32]); }
void scena_article_34() { article_page(scena_articles[33]); }
void scena_article_35() { article_page(scena_articles[34]); }
